// The server in use right now, shared (by std::shared_ptr) by the settings model, the selection
// controller and the player model, and read and set from any thread. A mutex owns the value;
// each current() and each set() holds it for the copy, or for the comparison and the store,
// never across a wait, so two concurrent setters see each other's value in some order.
#pragma once

#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"

#include <QList>

#include <mutex>
#include <optional>

namespace MusicAssistantKit {

class MusicAssistantActiveServer {
public:
    explicit MusicAssistantActiveServer(std::optional<MusicAssistantServerConfiguration> initial = std::nullopt)
        : value_(std::move(initial))
    {
    }

    // A copy of the server in use, or none.
    std::optional<MusicAssistantServerConfiguration> current() const;

    // Stores `value` and answers whether the server in use changed: none and a configuration
    // differ; two configurations differ when their ids, base URLs (sameURL) or server ids
    // differ (absent and present differ). A new name or network list alone is not a change, but
    // is stored.
    bool set(std::optional<MusicAssistantServerConfiguration> value);

    // The first configuration in list order that carries a server id.
    static std::optional<MusicAssistantServerConfiguration> firstVerified(const QList<MusicAssistantServerConfiguration>& list);

private:
    mutable std::mutex mutex_;
    std::optional<MusicAssistantServerConfiguration> value_;
};

} // namespace MusicAssistantKit
