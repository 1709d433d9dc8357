// What the player model and the Sendspin controller use of the Music Assistant backend beyond
// the music backend contract (the contract's operations are called on the router's remote
// backend): whether a client is held, the probe, the connection-state and playback-activity
// streams, and This Mac's Sendspin endpoint and client id.
//
// Main thread, every member. Streams hand out a new consumer end per call; a consumer that
// drops its end (or cancels its wait) ends its interest.
#pragma once

#include "MusicAssistantKit/Backend/MusicAssistantSendspinEndpoint.h"
#include "MusicAssistantKit/Client/ConnectionState.h"
#include "MusicBackendKit/OutputActivity.h"
#include "Support/CancellationToken.h"
#include "Support/Channel.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace Tavlen {

class MusicAssistantPort {
public:
    virtual ~MusicAssistantPort() = default;

    // A client is held (it may be reconnecting by itself).
    virtual bool isConnected() const = 0;
    // Whether the chosen server answers; throws the contract's error when not.
    virtual QCoro::Task<void> probe(Support::CancellationToken token) = 0;
    // The current state first, then every change, across reconnections and server changes.
    virtual Support::Channel<MusicAssistantKit::ConnectionState> connectionStates() = 0;
    // One list per change of the server's players or queues: every output with its state,
    // leader and update stamp. Empty while no server answers.
    virtual Support::Channel<QList<MusicBackendKit::OutputActivity>> playbackActivity() = 0;
    // Base URL and token of the live connection to the verified server; none without one, and
    // none while the connection is being restored.
    virtual std::optional<MusicAssistantKit::MusicAssistantSendspinEndpoint> sendspinEndpoint() const = 0;
    // Which Sendspin client id is This Mac's player; none clears it.
    virtual void setLocalSendspinClientID(std::optional<QString> id) = 0;
};

} // namespace Tavlen
