/*
 * Wraps a PulseAudio threaded main loop and one context. The constructor connects and blocks until
 * the context is ready, fails, or the timeout passes, and it throws PulseError unless the context
 * ends up ready. Requests go through perform, which issues an operation under the loop lock, waits
 * on a PulseWait outside that lock, and cancels the operation when no answer arrives in time.
 * succeeds builds on perform for operations that report only a success flag. PulseWait carries one
 * answer from the loop thread to the waiting thread.
 */
#include "AudioCore/Output/PulseConnection.h"

#include "AudioCore/Output/PulseError.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace AudioCore {

void PulseWait::finish()
{
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    finished_.notify_all();
}

bool PulseWait::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    // The predicate counts a finish that happened before the wait began. The call returns false
    // only when the deadline passes first.
    return finished_.wait_until(lock, deadline, [&] { return done_.load(); });
}

PulseConnection::Lock::Lock(const PulseConnection& connection)
    : mainloop_(connection.mainloop_), locked_(!pa_threaded_mainloop_in_thread(mainloop_))
{
    if (locked_)
        pa_threaded_mainloop_lock(mainloop_);
}

PulseConnection::Lock::~Lock()
{
    if (locked_)
        pa_threaded_mainloop_unlock(mainloop_);
}

PulseConnection::PulseConnection(const QByteArray& server, const char* threadName)
{
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_)
        throw PulseError(PulseError::Kind::connection, QStringLiteral("Out of memory"));
    pa_threaded_mainloop_set_name(mainloop_, threadName);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Tavlen");
    if (!context_) {
        pa_threaded_mainloop_free(mainloop_);
        throw PulseError(PulseError::Kind::connection, QStringLiteral("Out of memory"));
    }
    pa_context_set_state_callback(context_, &PulseConnection::stateChanged, this);
    // Without autospawn, a missing server makes the connect fail instead of starting one. An empty
    // server name selects the default server.
    if (pa_context_connect(context_, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(mainloop_) < 0) {
        const PulseError error = PulseError::fromCode(PulseError::Kind::connection, pa_context_errno(context_));
        pa_context_unref(context_);
        pa_threaded_mainloop_free(mainloop_);
        throw error;
    }
    // The wait's result is ignored; the state read under the lock decides. The error code then
    // tells a real failure apart from a plain timeout.
    ready_.waitUntil(std::chrono::steady_clock::now() + timeout);
    pa_threaded_mainloop_lock(mainloop_);
    const pa_context_state_t state = pa_context_get_state(context_);
    const int code = pa_context_errno(context_);
    wasReady_ = state == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(mainloop_);
    if (state != PA_CONTEXT_READY) {
        // Frees both objects here, because a destructor does not run for a constructor that
        // throws.
        tearDown();
        throw code ? PulseError::fromCode(PulseError::Kind::connection, code)
                   : PulseError(PulseError::Kind::connection, QStringLiteral("Timeout"));
    }
}

PulseConnection::~PulseConnection()
{
    tearDown();
}

void PulseConnection::tearDown()
{
    if (!mainloop_)
        return;
    pa_threaded_mainloop_lock(mainloop_);
    // The callbacks are removed before disconnecting, so the terminated state reached during
    // teardown does not call the lost handler.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_threaded_mainloop_unlock(mainloop_);
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
    context_ = nullptr;
}

void PulseConnection::stateChanged(pa_context* context, void* data)
{
    auto* self = static_cast<PulseConnection*>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        self->ready_.finish();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        self->ready_.finish();
        // Only a context that was once ready reports a loss, so a failed initial connect throws
        // from the constructor without calling the handler.
        if (self->wasReady_ && self->lost_)
            self->lost_();
        break;
    default:
        break;
    }
}

bool PulseConnection::isGood() const
{
    Lock lock(*this);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

void PulseConnection::setLostHandler(std::function<void()> lost)
{
    Lock lock(*this);
    lost_ = std::move(lost);
}

bool PulseConnection::perform(const std::function<pa_operation*()>& issue, PulseWait& wait)
{
    pa_operation* operation = nullptr;
    {
        Lock lock(*this);
        if (pa_context_get_state(context_) != PA_CONTEXT_READY)
            return false;
        // The issuing call runs under the lock, as context calls from outside the loop thread
        // require. A null operation counts as failure.
        operation = issue();
    }
    if (!operation)
        return false;
    const bool answered = wait.waitUntil(std::chrono::steady_clock::now() + timeout);
    Lock lock(*this);
    // Cancelling stops the operation's callback from running later, so the caller's wait object,
    // which may live on its stack, can safely end after this returns.
    if (!answered)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return answered;
}

bool PulseConnection::succeeds(const std::function<pa_operation*(SuccessCallback callback, void* data)>& issue)
{
    struct Answer {
        PulseWait wait;
        bool success = false;
    } answer;
    // A captureless lambda converts to the plain function pointer the callback needs. The answer
    // travels through the data pointer.
    const auto answered = [](pa_context*, int success, void* data) {
        auto* answer = static_cast<Answer*>(data);
        answer->success = success != 0;
        answer->wait.finish();
    };
    // False when the context is not ready, no operation is issued, the timeout passes, or the
    // server reports failure.
    return perform([&] { return issue(answered, &answer); }, answer.wait) && answer.success;
}

QByteArray PulseConnection::lastError() const
{
    Lock lock(*this);
    return QByteArray(pa_strerror(pa_context_errno(context_)));
}

} // namespace AudioCore
