// The stop commands sent at quit: which outputs to stop, and sending them all at once bounded by
// a time limit, so quitting never waits on a server for long.
//
// run() lives on the main thread: the stops are started together as detached tasks that ignore
// their errors; when all have returned they cancel the limit's sleep and the answer is `sent`.
// The sleep ending first answers `timedOut` and cancels nothing (the commands may still go out).
#pragma once

#include "LibraryBrowser/ThisMacFeed.h"
#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/OutputDevice.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace Support {
class Defaults;
class Sleeper;
}

namespace LibraryBrowser {

struct QuitStop {
    enum class Outcome { sent, timedOut };

    // "musicAssistant.stopOnQuit": a bool; absent or another type counts as on.
    static QString defaultsKey() { return QStringLiteral("musicAssistant.stopOnQuit"); }
    static constexpr std::chrono::milliseconds timeout{1500};
    static bool isEnabled(const Support::Defaults& defaults);

    // The selected output and its members, without This Mac and repeats; This Mac last when it
    // plays a Music Assistant stream. Empty unless enabled and connected.
    static QList<MusicBackendKit::OutputDevice::ID> targets(bool enabled, bool isConnected,
                                                            const MusicBackendKit::OutputDevice::ID& selected,
                                                            const QList<MusicBackendKit::OutputDevice::ID>& members,
                                                            ThisMacFeed thisMacFeed);

    // Sends stop to every target; `sent` at once without targets.
    static QCoro::Task<Outcome> run(QList<MusicBackendKit::OutputDevice::ID> targets,
                                    std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                    std::chrono::nanoseconds timeout, Support::Sleeper& sleeper);
};

} // namespace LibraryBrowser
