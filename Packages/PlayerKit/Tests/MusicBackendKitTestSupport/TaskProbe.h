// A task started now whose end a test can look at between steps, while runPending() lets the
// queued resumptions run:
//
//   TaskProbe<QList<LibraryAlbum>> probe(backend->albums(group, 200, {}));
//   TestSupport::runPending();
//   EXPECT_FALSE(probe.isDone());
//   fake->release(Op::albums, "artist:A");
//   TestSupport::runPending();
//   EXPECT_THROW(probe.rethrow(), MusicBackendError);
#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace MusicBackendKitTestSupport {

template <typename T>
class TaskProbe {
    struct Unit {};
    using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

    struct Outcome {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr failure;
    };

public:
    explicit TaskProbe(QCoro::Task<T> task) : outcome_(std::make_shared<Outcome>())
    {
        watch(std::move(task), outcome_);
    }

    bool isDone() const { return outcome_->done; }

    // Runs the event loop until the task is done, for tasks that wait on other threads (a hop
    // to a worker and back). Waits for events, never sleeps; gives up after `bound`.
    bool finish(std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        bool expired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&expired] { expired = true; });
        watchdog.start(bound);
        while (!outcome_->done && !expired)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return outcome_->done;
    }
    bool failed() const { return outcome_->failure != nullptr; }

    // The value; rethrows the task's exception. Only once done.
    Stored& value()
    {
        rethrow();
        return *outcome_->value;
    }
    void rethrow() const
    {
        if (outcome_->failure)
            std::rethrow_exception(outcome_->failure);
    }

private:
    static QCoro::Task<void> watch(QCoro::Task<T> task, std::shared_ptr<Outcome> outcome)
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
        outcome->done = true;
    }

    std::shared_ptr<Outcome> outcome_;
};

} // namespace MusicBackendKitTestSupport
