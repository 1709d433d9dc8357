// The one way the application ends. Every quit path (Ctrl+Q, the skin menu's quit, closing the
// main window, SIGTERM and SIGINT) calls requestQuit(), the first phase: with outputs to stop, the
// quit waits for their stop (bounded by the player model's quit time-out) while the event loop
// keeps running; a second request during that wait ends at once. Terminating runs the
// will-terminate steps (layout saved, queue flushed, Sendspin shut down, settings written) while
// the loop still runs, then the terminate action (QCoreApplication::exit in production), once.
//
//   running ──requestQuit, nothing to stop──▶ terminated
//   running ──requestQuit, a stop──▶ stop pending ──stop completes | requestQuit──▶ terminated
//
// Windows are not closed at quit. The signal terminating() marks the start of terminating, from
// which the end of the process is bounded (ExitWatchdog).
//
// Main thread only, apart from the signal handler, which only writes one byte to a pipe.
#pragma once

#include "Support/SharedCompletion.h"

#include <QObject>

#include <functional>
#include <optional>

class QSocketNotifier;

namespace Tavlen {

class QuitController final : public QObject {
    Q_OBJECT

public:
    struct Steps {
        // The outputs' stop for quitting; none when nothing needs stopping.
        std::function<std::optional<Support::SharedCompletion<void>>()> stopPlayback;
        // The last saves, in their order, while the event loop still runs.
        std::function<void()> willTerminate;
        // Ends the event loop; QCoreApplication::exit(0) when left empty, which closes no window.
        std::function<void()> terminate;
    };

    explicit QuitController(Steps steps, QObject* parent = nullptr);
    ~QuitController() override;

    // The first phase of quitting.
    void requestQuit();
    bool isStopPending() const { return stopPending_; }
    bool hasTerminated() const { return terminated_; }

    // Turns SIGTERM and SIGINT into requestQuit() through a self-pipe read by a socket notifier.
    // One controller of the process watches them; a later call moves the watch to this one.
    void watchSignals();

Q_SIGNALS:
    // Terminating has begun: "quitting" is logged and the last saves come next. The process's
    // exit watchdog is armed here, so the bound covers the saves and the teardown after them.
    void terminating();

private:
    void terminate();
    void readSignal();

    Steps steps_;
    bool stopPending_ = false;
    bool terminated_ = false;
    QSocketNotifier* signalNotifier_ = nullptr;
};

} // namespace Tavlen
