/*
 * Holds a session's configuration, collaborators and player state. The only live part is the event
 * channel, which is replaced on every events() call and finished on stop or destruction.
 */
#include "SendspinKit/SendspinSession.h"

namespace SendspinKit {

SendspinSession::SendspinSession(SendspinConnectionConfiguration configuration,
                                 std::shared_ptr<SendspinTransportFactory> transports,
                                 std::shared_ptr<SendspinClock> clock, Support::Sleeper& sleeper,
                                 SendspinReconnectPolicy reconnect)
    : configuration_(std::move(configuration)), transports_(std::move(transports)),
      clock_(std::move(clock)), sleeper_(sleeper), reconnect_(std::move(reconnect))
{
}

SendspinSession::~SendspinSession()
{
    if (events_)
        events_->finish();
}

Support::Channel<SendspinEvent> SendspinSession::events()
{
    // A second call finishes the earlier channel first, so only the newest receiver stays open.
    if (events_)
        events_->finish();
    auto [channel, sender] = Support::Channel<SendspinEvent>::make(Support::ChannelBuffering::unbounded());
    events_ = sender;
    return std::move(channel);
}

QCoro::Task<void> SendspinSession::start()
{
    co_return;
}

QCoro::Task<void> SendspinSession::stop(SendspinGoodbyeReason)
{
    if (events_)
        events_->finish();
    co_return;
}

QCoro::Task<void> SendspinSession::report(int volume, bool muted)
{
    // Stores the values only; nothing is sent yet.
    volume_ = volume;
    muted_ = muted;
    co_return;
}

} // namespace SendspinKit
