#include "Support/ThreadAnchor.h"

#include "Support/AsyncError.h"
#include "Support/Logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

// Qt's event queue locks with its own futex-based mutex, which the thread sanitizer cannot see
// in Debian's uninstrumented Qt; the post and its delivery say so themselves.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define TAVLEN_TSAN_RELEASE(address) __tsan_release(address)
#define TAVLEN_TSAN_ACQUIRE(address) __tsan_acquire(address)
#else
#define TAVLEN_TSAN_RELEASE(address) ((void)(address))
#define TAVLEN_TSAN_ACQUIRE(address) ((void)(address))
#endif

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

namespace {

// One queued resumption. A plain event, owned by the event queue and freed on the anchor's
// thread once delivered: nothing of it is touched by the posting thread after the post.
class ResumeEvent : public QEvent {
public:
    explicit ResumeEvent(std::coroutine_handle<> coroutine) : QEvent(type()), coroutine(coroutine) {}

    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }

    const std::coroutine_handle<> coroutine;
};

} // namespace

void ThreadAnchor::post(std::coroutine_handle<> coroutine)
{
    auto* resumption = new ResumeEvent(coroutine);
    pending_.fetch_add(1, std::memory_order_acq_rel);
    TAVLEN_TSAN_RELEASE(resumption);
    QCoreApplication::postEvent(this, resumption);
}

bool ThreadAnchor::event(QEvent* event)
{
    TAVLEN_TSAN_ACQUIRE(event);
    if (event->type() != ResumeEvent::type())
        return QObject::event(event);
    pending_.fetch_sub(1, std::memory_order_acq_rel);
    static_cast<ResumeEvent*>(event)->coroutine.resume();
    return true;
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
