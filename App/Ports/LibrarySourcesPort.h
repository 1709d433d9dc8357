// The library sources as the player model reaches them: the active source's backend and library,
// as they are at the call (both change when the source switches). Main thread.
#pragma once

#include "MusicBackendKit/MusicBackend.h"

#include <QString>

#include <functional>
#include <memory>

namespace Tavlen {

class LibraryPort;

class LibrarySourcesPort {
public:
    virtual ~LibrarySourcesPort() = default;

    // The active source's backend; null before any source is active.
    virtual std::shared_ptr<MusicBackendKit::MusicBackend> backend() const = 0;
    // The active source's library; null before any source is active.
    virtual std::shared_ptr<LibraryPort> library() const = 0;
    // Called after the active library changed (a source switch or a reload), once library()
    // answers the new one; replaces the previous handler.
    virtual void setOnLibraryChanged(std::function<void()> handler) = 0;

    // Outputs, following and one-owner playback
    // The active source's identifier ("folder", "musicAssistant"); empty before any.
    virtual QString selectedID() const = 0;
    // Rebuilds the library browser model and artwork cache of the source `id` over its backend.
    virtual void reload(const QString& id) = 0;
};

} // namespace Tavlen
