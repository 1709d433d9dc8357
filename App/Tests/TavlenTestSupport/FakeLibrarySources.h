// The library sources as a test sets them: the active backend and library.
#pragma once

#include "Ports/LibrarySourcesPort.h"

#include <QStringList>

#include <optional>

namespace TavlenTestSupport {

class FakeLibrarySources final : public Tavlen::LibrarySourcesPort {
public:
    std::shared_ptr<MusicBackendKit::MusicBackend> activeBackend;
    std::shared_ptr<Tavlen::LibraryPort> activeLibrary;

    std::shared_ptr<MusicBackendKit::MusicBackend> backend() const override { return activeBackend; }
    std::shared_ptr<Tavlen::LibraryPort> library() const override { return activeLibrary; }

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
