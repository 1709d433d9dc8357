/*
 * Implements the scripted session. Each session makes one unbounded event channel, hands its
 * receiving end out once through events() and keeps the sending end for emitEvent(). start(),
 * stop() and report() record their calls and write journal lines, and stop() may wait on a shared
 * completion gate.
 */
#include "SendspinKitTestSupport/FakeSendspinSession.h"

namespace SendspinKitTestSupport {

namespace {

std::pair<Support::Channel<SendspinKit::SendspinEvent>, Support::ChannelSender<SendspinKit::SendspinEvent>>
fakeSessionChannel()
{
    return Support::Channel<SendspinKit::SendspinEvent>::make(Support::ChannelBuffering::unbounded());
}

} // namespace

// Delegating lets both ends of a single channel pair come from one make() call.
FakeSendspinSession::FakeSendspinSession(QString name, std::shared_ptr<QStringList> journal)
    : FakeSendspinSession(std::move(name), std::move(journal), fakeSessionChannel())
{
}

FakeSendspinSession::FakeSendspinSession(
    QString name, std::shared_ptr<QStringList> journal,
    std::pair<Support::Channel<SendspinKit::SendspinEvent>, Support::ChannelSender<SendspinKit::SendspinEvent>> made)
    : name(std::move(name)), journal(std::move(journal)), channel_(std::move(made.first)), sender_(made.second)
{
}

bool FakeSendspinSession::emitEvent(SendspinKit::SendspinEvent event)
{
    return sender_.push(std::move(event));
}

void FakeSendspinSession::openStopGate()
{
    if (stopGate_)
        stopGate_->resolve();
    // Later stop() calls no longer wait, until closeStopGate() is called again.
    stopGate_.reset();
}

Support::Channel<SendspinKit::SendspinEvent> FakeSendspinSession::events()
{
    // The first call takes the channel; any later call gets an already finished channel, so only
    // one consumer reads events.
    if (channel_) {
        Support::Channel<SendspinKit::SendspinEvent> channel = std::move(*channel_);
        channel_.reset();
        return channel;
    }
    return Support::Channel<SendspinKit::SendspinEvent>::finished();
}

QCoro::Task<void> FakeSendspinSession::start()
{
    ++starts;
    journal->append(name + QStringLiteral(" start"));
    co_return;
}

QCoro::Task<void> FakeSendspinSession::stop(SendspinKit::SendspinGoodbyeReason reason)
{
    stops.append(reason);
    journal->append(name + QStringLiteral(" stop ") + SendspinKit::rawValue(reason));
    if (stopGate_) {
        // The gate is copied before waiting, so that openStopGate() resetting stopGate_ does not
        // destroy it mid-wait. The "stop" line is written before the wait and "stopped" after it.
        Support::SharedCompletion<void> gate = *stopGate_;
        auto waiting = gate.wait();
        co_await std::move(waiting);
    }
    ++stopsFinished;
    journal->append(name + QStringLiteral(" stopped"));
}

QCoro::Task<void> FakeSendspinSession::report(int volume, bool muted)
{
    reports.append({volume, muted});
    co_return;
}

} // namespace SendspinKitTestSupport
