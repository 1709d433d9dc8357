/*
 * Presents a SendspinPlayer, held by reference, as the SendspinPlayerPort. Calls and stream
 * callbacks are forwarded, statusChanged is relayed signal to signal, and the sample rate is read
 * from the player's inner Player.
 */
#include "Adapters/SendspinPlayerPortAdapter.h"

#include "AudioCore/Player/Player.h"

#include <QPointer>

namespace Tavlen {

SendspinPlayerPortAdapter::SendspinPlayerPortAdapter(SendspinPlayback::SendspinPlayer& player, QObject* parent)
    : SendspinPlayerPort(parent), player_(player)
{
    // The adapter is the receiver, so the relay is cut when the adapter is destroyed.
    connect(&player_, &SendspinPlayback::SendspinPlayer::statusChanged, this, &SendspinPlayerPort::statusChanged);
}

bool SendspinPlayerPortAdapter::isStreaming() const
{
    return player_.isStreaming();
}

SendspinPlayerPort::Status SendspinPlayerPortAdapter::status() const
{
    return player_.status();
}

void SendspinPlayerPortAdapter::start(const SendspinKit::SendspinConnectionConfiguration& configuration)
{
    player_.start(configuration);
}

QCoro::Task<void> SendspinPlayerPortAdapter::stop(SendspinKit::SendspinGoodbyeReason reason)
{
    // The player may go while its stop runs; the stop itself holds what it needs.
    const QPointer<SendspinPlayback::SendspinPlayer> player(&player_);
    auto stopping = player->stop(reason);
    co_await std::move(stopping);
}

double SendspinPlayerPortAdapter::streamOutputSampleRate() const
{
    // The rate is read at the moment of the call; nothing is cached here.
    return player_.player().streamOutputSampleRate();
}

void SendspinPlayerPortAdapter::setOnStreamStarted(std::function<void()> callback)
{
    // Each setter replaces the player's single callback, so a later caller's hook supersedes an
    // earlier one.
    player_.onStreamStarted = std::move(callback);
}

void SendspinPlayerPortAdapter::setOnStreamStopped(std::function<void()> callback)
{
    player_.onStreamStopped = std::move(callback);
}

void SendspinPlayerPortAdapter::setOnStreamPreempted(std::function<void()> callback)
{
    player_.onStreamPreempted = std::move(callback);
}

} // namespace Tavlen
