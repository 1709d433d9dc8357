/*
 * An in-memory transport driven by a shared script: the test queues frames or errors, and
 * receive() hands them out in order, parking on one completion while the queue is empty. opened()
 * and send() park on a list of open waiters while the script is marked opening. Anything that
 * could unblock a waiter calls wake(), which resolves the receive waiter and every open waiter,
 * and each loop then checks the script again. The factory's list and the transport share each
 * script through shared_ptr, so a test can still read it after the transport is destroyed.
 */
#include "SendspinKitTestSupport/FakeSendspinTransport.h"

#include "Support/AsyncError.h"
#include "Support/CancelledError.h"

namespace SendspinKitTestSupport {

using SendspinKit::SendspinError;
using SendspinKit::SendspinFrame;

void FakeSendspinScript::deliver(SendspinFrame frame)
{
    items_.emplace_back(std::move(frame));
    wake();
}

void FakeSendspinScript::failReceive(SendspinError error)
{
    items_.emplace_back(std::move(error));
    wake();
}

void FakeSendspinScript::open()
{
    opening = false;
    wake();
}

// The slot is emptied before resolving, so a receive that parks again afterwards stores a fresh
// completion instead of one that has already been resolved.
void FakeSendspinScript::wake()
{
    if (waiter_) {
        Support::Completion<void> waiter = std::move(*waiter_);
        waiter_.reset();
        waiter.resolve();
    }
    // std::exchange empties the list first, so an opened() loop that parks again joins the new
    // list rather than the one being iterated.
    for (const auto& waiter : std::exchange(openWaiters_, {}))
        waiter.resolve();
}

FakeSendspinTransport::FakeSendspinTransport(std::shared_ptr<FakeSendspinScript> script)
    : script_(std::move(script))
{
}

// Marking the script released and waking makes a parked receive() or opened() throw "disconnected"
// instead of waiting forever.
FakeSendspinTransport::~FakeSendspinTransport()
{
    script_->released = true;
    script_->wake();
}

void FakeSendspinTransport::connect()
{
    script_->connected = true;
}

QCoro::Task<void> FakeSendspinTransport::opened()
{
    // The script outlives this transport, so the wait may resume after it is gone.
    std::shared_ptr<FakeSendspinScript> script = script_;
    // The loop re-checks because wake() fires for any change, such as a frame delivered while the
    // socket is still opening.
    while (script->opening && !script->released && script->closes.isEmpty()) {
        Support::Completion<void> woken;
        script->openWaiters_.push_back(woken);
        auto waiting = woken.wait();
        co_await std::move(waiting);
    }
    // A recorded close fails the open even if open() was also called.
    if (script->released || !script->closes.isEmpty())
        throw SendspinError::transport(QStringLiteral("disconnected"));
}

QCoro::Task<void> FakeSendspinTransport::send(QString text)
{
    std::shared_ptr<FakeSendspinScript> script = script_;
    auto opening = opened();
    co_await std::move(opening);
    if (script->onSend) {
        if (std::optional<SendspinError> failure = script->onSend(text))
            throw *failure;
    }
    script->sent.append(text);
}

// Queued items are drained before release is checked, so frames delivered before destruction still
// reach a receive that runs afterwards.
QCoro::Task<SendspinFrame> FakeSendspinTransport::receive(Support::CancellationToken token)
{
    // The script outlives this transport, so the wait may resume after it is gone.
    std::shared_ptr<FakeSendspinScript> script = script_;
    for (;;) {
        if (!script->items_.empty()) {
            FakeSendspinScript::Item item = std::move(script->items_.front());
            script->items_.pop_front();
            if (auto* error = std::get_if<SendspinError>(&item))
                throw *error;
            co_return std::get<SendspinFrame>(std::move(item));
        }
        if (script->released)
            throw SendspinError::transport(QStringLiteral("disconnected"));
        Support::Completion<void> woken;
        script->waiter_ = woken;
        try {
            auto waiting = woken.wait(token);
            co_await std::move(waiting);
        } catch (const Support::CancelledError&) {
            script->receiveCancelled = true;
            throw;
        } catch (const Support::AsyncError&) {
            throw SendspinError::transport(QStringLiteral("disconnected"));
        }
    }
}

// Closing only wakes a parked receive, which finds the queue empty and parks again; it fails
// opened() and any later send().
QCoro::Task<void> FakeSendspinTransport::close(int code)
{
    script_->closes.append(code);
    script_->wake();
    co_return;
}

// The script is recorded and prepared before the transport exists, so `prepare` can set `opening`
// or `onSend` before the session makes its first call.
std::unique_ptr<SendspinKit::SendspinTransport> FakeSendspinTransportFactory::makeTransport(const QUrl& url)
{
    auto script = std::make_shared<FakeSendspinScript>();
    script->url = url;
    scripts.append(script);
    if (prepare)
        prepare(*script);
    return std::make_unique<FakeSendspinTransport>(script);
}

} // namespace SendspinKitTestSupport
