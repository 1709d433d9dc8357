#include "Support/SerialExecutor.h"

#include <QMetaObject>

namespace Support {

SerialExecutor::SerialExecutor(const QString& name) : thread_(new QThread), context_(new QObject)
{
    if (!name.isEmpty())
        thread_->setObjectName(name);
    context_->moveToThread(thread_);
    // A finished thread deletes what was deferred to it, so the context goes on its own thread.
    QObject::connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_->start();
}

SerialExecutor::~SerialExecutor()
{
    // Queued behind every job handed in so far, so those run before the thread stops.
    QMetaObject::invokeMethod(context_, [thread = thread_] { thread->quit(); }, Qt::QueuedConnection);
    if (QThread::currentThread() == thread_) {
        QObject::connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
        return;
    }
    thread_->wait();
    delete thread_;
}

} // namespace Support
