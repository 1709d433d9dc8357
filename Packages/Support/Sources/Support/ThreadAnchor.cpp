#include "Support/ThreadAnchor.h"

#include "Support/AsyncError.h"
#include "Support/Logging.h"

#include <QThread>

namespace Support::detail {

TAVLEN_LOGGING_CATEGORY(lcAsync, "Async")

namespace {

// The thread's anchor and its target. At thread exit the target learns first, under its lock,
// so a post racing with the exit either reaches the anchor's queue or is dropped.
struct ThreadAnchorHolder {
    std::unique_ptr<ThreadAnchor> anchor = std::make_unique<ThreadAnchor>();
    std::shared_ptr<ResumeTarget> target = std::make_shared<ResumeTarget>(anchor.get());

    ~ThreadAnchorHolder() { target->end(); }
};

ThreadAnchorHolder& holder()
{
    thread_local ThreadAnchorHolder anchor;
    return anchor;
}

} // namespace

ThreadAnchor* ThreadAnchor::current()
{
    return holder().anchor.get();
}

bool ThreadAnchor::isCurrentThread() const
{
    return thread() == QThread::currentThread();
}

void ThreadAnchor::post(std::coroutine_handle<> coroutine)
{
    pending_.fetch_add(1, std::memory_order_acq_rel);
    QMetaObject::invokeMethod(
        this,
        [this, coroutine] {
            pending_.fetch_sub(1, std::memory_order_acq_rel);
            coroutine.resume();
        },
        Qt::QueuedConnection);
}

std::shared_ptr<ResumeTarget> ResumeTarget::current()
{
    if (!QThread::currentThread()->eventDispatcher())
        throw AsyncError(AsyncError::Kind::noEventLoop);
    return holder().target;
}

void ResumeTarget::post(std::coroutine_handle<> coroutine)
{
    std::lock_guard lock(mutex_);
    if (anchor_) {
        anchor_->post(coroutine);
        return;
    }
    qCWarning(lcAsync, "A wait was settled after its thread had ended; the waiter is not resumed.");
}

void ResumeTarget::end()
{
    std::lock_guard lock(mutex_);
    anchor_ = nullptr;
}

} // namespace Support::detail
