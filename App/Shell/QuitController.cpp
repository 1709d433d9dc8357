#include "QuitController.h"

#include "System/AppLog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <QCoroTask>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Tavlen {

namespace {

// The self-pipe of SIGTERM and SIGINT: [0] read by the notifier, [1] written by the handler.
int quitSignalPipe[2] = {-1, -1};

void quitSignalHandler(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitSignalPipe[1], &byte, 1);
    errno = saved;
}

QCoro::Task<void> quitTerminateAfterStop(QPointer<QuitController> controller, Support::SharedCompletion<void> stop,
                                     std::function<void(QuitController&)> terminate)
{
    try {
        auto waiting = stop.wait();
        co_await std::move(waiting);
    } catch (...) {
        // The stop ends in every case; an error ends the wait the same way.
    }
    if (controller)
        terminate(*controller);
}

} // namespace

QuitController::QuitController(Steps steps, QObject* parent) : QObject(parent), steps_(std::move(steps)) {}

QuitController::~QuitController()
{
    if (signalNotifier_) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
}

void QuitController::requestQuit()
{
    if (terminated_)
        return;
    if (stopPending_) {
        terminate();
        return;
    }
    std::optional<Support::SharedCompletion<void>> stop =
        steps_.stopPlayback ? steps_.stopPlayback() : std::nullopt;
    if (!stop) {
        terminate();
        return;
    }
    stopPending_ = true;
    quitTerminateAfterStop(QPointer<QuitController>(this), std::move(*stop),
                       [](QuitController& controller) { controller.terminate(); });
}

void QuitController::terminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    qCInfo(lcApp) << "quitting";
    Q_EMIT terminating();
    if (steps_.willTerminate)
        steps_.willTerminate();
    if (steps_.terminate)
        steps_.terminate();
    else
        // exit, not quit: Qt's quit closes every window first, and the windows' close hooks would
        // store the equalizer and playlist as closed and the welcome window as dismissed.
        QCoreApplication::exit(0);
}

void QuitController::watchSignals()
{
    if (quitSignalPipe[0] < 0) {
        if (::pipe2(quitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            qCWarning(lcApp) << "no signal pipe; SIGTERM and SIGINT end the process directly";
            return;
        }
    }
    delete signalNotifier_;
    signalNotifier_ = new QSocketNotifier(quitSignalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, &QuitController::readSignal);
    struct sigaction action {};
    action.sa_handler = quitSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void QuitController::readSignal()
{
    char bytes[16];
    while (::read(quitSignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    requestQuit();
}

} // namespace Tavlen
