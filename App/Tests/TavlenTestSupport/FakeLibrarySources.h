// The library sources as a test sets them: the active backend and library.
#pragma once

#include "Ports/LibrarySourcesPort.h"

#include <QStringList>

#include <functional>

#include <optional>

namespace TavlenTestSupport {

class FakeLibrarySources final : public Tavlen::LibrarySourcesPort {
public:
    std::shared_ptr<MusicBackendKit::MusicBackend> activeBackend;
    std::shared_ptr<Tavlen::LibraryPort> activeLibrary;

    std::shared_ptr<MusicBackendKit::MusicBackend> backend() const override { return activeBackend; }
    std::shared_ptr<Tavlen::LibraryPort> library() const override { return activeLibrary; }

    // The active library changed: set activeLibrary, then call notifyLibraryChanged().
    std::function<void()> onLibraryChanged;
    void setOnLibraryChanged(std::function<void()> handler) override { onLibraryChanged = std::move(handler); }
    void notifyLibraryChanged()
    {
        if (onLibraryChanged)
            onLibraryChanged();
    }

    // Outputs, following and one-owner playback: the active source's id (the active backend's
    // when not set) and the reloads asked for, by id.
    std::optional<QString> activeID;
    QStringList reloads;
    QString selectedID() const override
    {
        if (activeID)
            return *activeID;
        return activeBackend ? activeBackend->sourceID() : QString();
    }
    void reload(const QString& id) override { reloads << id; }
};

} // namespace TavlenTestSupport
