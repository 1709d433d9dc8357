// Runs a coroutine to completion on the current thread's event loop and returns its value (or
// rethrows its exception). Tests drive asynchronous code through this; nothing sleeps.
#pragma once

#include <QCoroTask>

namespace TestSupport {

template <typename T>
T runTask(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace TestSupport
