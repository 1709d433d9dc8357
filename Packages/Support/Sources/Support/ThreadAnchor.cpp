#include "Support/ThreadAnchor.h"

#include <QThread>

#include <memory>

namespace Support::detail {

ThreadAnchor* ThreadAnchor::current()
{
    thread_local std::unique_ptr<ThreadAnchor> anchor;
    if (!anchor)
        anchor = std::make_unique<ThreadAnchor>();
    return anchor.get();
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

} // namespace Support::detail
