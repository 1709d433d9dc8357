// A real Music Assistant backend over the scripted server on 127.0.0.1, through the production
// transports, on the test's manual clock: what the player model, the Sendspin controller and the
// settings window follow of the backend (connection states, playback activity, This Mac's
// Sendspin endpoint and client id) comes from a live connection the test steers from the
// server's side. Activity refetches are not debounced, so a new list needs no clock step.
#pragma once

#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"
#include "MusicBackendKit/OutputActivity.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Support {
class ManualClock;
}

namespace TavlenTestSupport {

class MusicAssistantServerRig {
public:
    using Activity = QList<MusicBackendKit::OutputActivity>;

    // The token every connection sends.
    static const QString token;
    // A first frame that is no server information: a reconnect attempt that reads it fails and
    // the client tries again.
    static const QString notServerInformation;

    explicit MusicAssistantServerRig(Support::ManualClock& clock);
    // Drops the backend (the last holder must be gone) and lets its socket close.
    ~MusicAssistantServerRig();
    MusicAssistantServerRig(const MusicAssistantServerRig&) = delete;
    MusicAssistantServerRig& operator=(const MusicAssistantServerRig&) = delete;

    // Connects the backend to the configured server and waits for the handshake.
    void connect();
    void disconnect();
    // The server's players become `activity` (name, state and stamp of each; no leaders). A
    // connected backend is told by a player event; one not connected connects first.
    void showActivity(const Activity& activity);
    // The configuration of `at`, verified as server "abc".
    static MusicAssistantKit::MusicAssistantServerConfiguration configurationOf(
        const NetworkTestSupport::FakeMusicAssistantServer& at);

    NetworkTestSupport::FakeMusicAssistantServer server;
    // The server the backend connects to; none: no server is chosen.
    std::optional<MusicAssistantKit::MusicAssistantServerConfiguration> configuration = configurationOf(server);
    std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> backend;
};

} // namespace TavlenTestSupport
