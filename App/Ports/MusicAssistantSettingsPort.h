// The Music Assistant server settings as the player model's launch wires them: the hook called
// after every save of the server list (the selection reads the list again), and the discovery's
// report of a configured server answering at a new address (which the settings turn into a
// proposal for the user to confirm).
//
// Main thread, every member.
#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>

namespace Tavlen {

class MusicAssistantSettingsPort {
public:
    virtual ~MusicAssistantSettingsPort() = default;

    // Called after every save of the server list; replaces the previous hook.
    virtual void setOnServersChanged(std::function<void()> callback) = 0;
    // The configuration `configurationID`, verified as `serverID`, answered at `url`.
    virtual void adoptDiscoveredAddress(const QUrl& url, const QUuid& configurationID, const QString& serverID) = 0;
};

} // namespace Tavlen
