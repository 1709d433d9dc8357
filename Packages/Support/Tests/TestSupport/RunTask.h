// Driving asynchronous code from a test, on the test's thread; nothing sleeps.
//   runTask(task)  runs the event loop until the coroutine ends and returns its value (or
//                  rethrows its exception). A task still running after a minute is a hang: the
//                  call then throws instead of blocking the suite.
//   runPending()   runs the resumptions the async toolkit has queued to this thread (woken
//                  consumers, cancelled waits, finished hops), and those they queue in turn,
//                  until none is left: "let everything that is ready run".
//
// QCoro 0.8's own waitFor() never returns when the awaited task throws (its helper coroutine
// skips the loop's quit), so runTask keeps its own loop.
#pragma once

#include "Support/ThreadAnchor.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace TestSupport {

namespace detail {

template <typename T>
struct TaskOutcome {
    struct Unit {};
    std::optional<std::conditional_t<std::is_void_v<T>, Unit, T>> value;
    std::exception_ptr failure;
    QEventLoop loop;
};

template <typename T>
QCoro::Task<void> settleInto(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value.emplace();
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->loop.quit();
}

} // namespace detail

template <typename T>
T runTask(QCoro::Task<T>&& task)
{
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    detail::settleInto(std::move(task), outcome);
    if (!outcome->value && !outcome->failure) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &outcome->loop, &QEventLoop::quit);
        watchdog.start(std::chrono::minutes(1));
        outcome->loop.exec();
    }
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if (!outcome->value)
        throw std::runtime_error("runTask: the task did not finish within a minute");
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

inline void runPending()
{
    const auto* anchor = Support::detail::ThreadAnchor::current();
    for (int round = 0; round < 100000 && anchor->pendingResumptions() > 0; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace TestSupport
