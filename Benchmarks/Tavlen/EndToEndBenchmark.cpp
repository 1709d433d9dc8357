// The built `tavlen` under the display server, as a person starts and uses it (run under
// scripts/with-services, which provides the display, the session bus and the sound server):
//  - launch: from starting the process to its main window mapped and drawn with the fixture skin,
//    against this program started as a bare Qt Widgets program mapping one window (the floor);
//    target: at most 3x the floor;
//  - memory: resident set after launch with the fixture skin and music folder; target <= 120 MB;
//  - CPU: the player's user + system time per second of wall time from /proc/<pid>/stat, while
//    playing with the visualizer on (target <= 4% of one core at scale 1) and while paused with
//    all three skinned windows shown (target <= 0.5%).
// Each figure is a counter beside its floor or target. Without a display the benchmarks skip.
#include "BenchCommand.h"
#include "EndToEndFixtures.h"
#include "EndToEndUser.h"
#include "MprisRemote.h"
#include "PlayerProcess.h"
#include "XDisplay.h"
#include "XInput.h"

#include "SkinKit/Layout/MainWindowLayout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <unistd.h>

namespace {

using TavlenEndToEnd::EndToEndFixtures;
using TavlenEndToEnd::EndToEndUser;
using TavlenEndToEnd::MprisRemote;
using TavlenEndToEnd::PlayerProcess;
using TavlenEndToEnd::XDisplay;
using TavlenEndToEnd::XInput;
using TavlenEndToEnd::XWindow;
using EndToEndBenchClock = std::chrono::steady_clock;

constexpr QRgb endToEndBenchBareColour = 0xff2a7fd4;
const char* const endToEndBenchBareFlag = "--end-to-end-bare-window";

// This program as the floor: one plain widget of the main window's size, filled with one colour.
const BenchCommand endToEndBenchBareWindow(endToEndBenchBareFlag, [](const QString&) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(endToEndBenchBareColour));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(275, 116);
    window.show();
    return QApplication::exec();
});

bool endToEndBenchPoll(const std::function<bool()>& condition, int milliseconds)
{
    const auto deadline = EndToEndBenchClock::now() + std::chrono::milliseconds(milliseconds);
    while (EndToEndBenchClock::now() < deadline) {
        if (condition())
            return true;
        QCoreApplication::processEvents();
        QThread::usleep(2000);
    }
    return condition();
}

// The first window of the process mapped with the colour at the point.
bool endToEndBenchDrawn(const XDisplay& display, qint64 pid, QPoint point, QRgb colour)
{
    for (const XWindow& window : display.windowsOf(pid)) {
        const QImage pixel = display.screenshot(QRect(window.geometry.topLeft() + point, QSize(1, 1)));
        if (!pixel.isNull() && (pixel.pixel(0, 0) & 0xffffff) == (colour & 0xffffff))
            return true;
    }
    return false;
}

double endToEndBenchCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the command name.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double endToEndBenchResidentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The share of one core the process used over the next `milliseconds`.
double endToEndBenchCpuShare(qint64 pid, int milliseconds)
{
    const double cpuBefore = endToEndBenchCpuSeconds(pid);
    const auto start = EndToEndBenchClock::now();
    endToEndBenchPoll([] { return false; }, milliseconds);
    const double wall = std::chrono::duration<double>(EndToEndBenchClock::now() - start).count();
    return (endToEndBenchCpuSeconds(pid) - cpuBefore) / wall;
}

struct EndToEndBenchUser {
    EndToEndUser user;
    QString skin;
    QStringList music;

    EndToEndBenchUser()
    {
        skin = EndToEndFixtures::firstSkin().writeWsz(user.skinsFolder(), QStringLiteral("first.wsz"));
        music = EndToEndFixtures::writeMusic(user.musicFolder());
        // A returning user whose music folder is chosen.
        QDir().mkpath(user.configFolder());
        QFile defaults(user.configFolder() + QStringLiteral("/defaults.json"));
        if (defaults.open(QIODevice::WriteOnly))
            defaults.write(QStringLiteral("{\"LibraryFolderPath\": \"%1\"}").arg(user.musicFolder()).toUtf8());
    }
};

QPoint endToEndBenchProbe()
{
    return EndToEndFixtures::backgroundProbe();
}

QRgb endToEndBenchSkinColour()
{
    return EndToEndFixtures::firstSkin().expectedColor(QStringLiteral("MAIN"), endToEndBenchProbe());
}

void BM_EndToEndLaunch(benchmark::State& state)
{
    XDisplay display;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !display.isOpen()) {
        state.SkipWithError("no display server: run under scripts/with-services");
        return;
    }
    double launchMs = 0;
    double floorMs = 0;
    double residentMb = 0;
    int runs = 0;
    for (auto _ : state) {
        {
            EndToEndBenchUser fresh;
            QProcessEnvironment environment = fresh.user.environment();
            const auto start = EndToEndBenchClock::now();
            QProcess bare;
            bare.setProcessEnvironment(environment);
            bare.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(endToEndBenchBareFlag), QStringLiteral("-")});
            bare.waitForStarted(10000);
            const bool drawn = endToEndBenchPoll(
                [&] { return endToEndBenchDrawn(display, bare.processId(), {100, 50}, endToEndBenchBareColour); },
                20000);
            floorMs += std::chrono::duration<double, std::milli>(EndToEndBenchClock::now() - start).count();
            bare.kill();
            bare.waitForFinished(5000);
            if (!drawn) {
                state.SkipWithError("the bare window was not drawn");
                return;
            }
        }
        EndToEndBenchUser fresh;
        const auto start = EndToEndBenchClock::now();
        PlayerProcess player(fresh.user.environment(), fresh.user.home() + QStringLiteral("/../player.log"),
                             {fresh.skin});
        const bool drawn = endToEndBenchPoll(
            [&] { return endToEndBenchDrawn(display, player.pid(), endToEndBenchProbe(), endToEndBenchSkinColour()); },
            30000);
        launchMs += std::chrono::duration<double, std::milli>(EndToEndBenchClock::now() - start).count();
        if (!drawn) {
            state.SkipWithError("the player's main window was not drawn with the skin");
            return;
        }
        state.PauseTiming();
        endToEndBenchPoll([] { return false; }, 2000);
        residentMb += endToEndBenchResidentMegabytes(player.pid());
        state.ResumeTiming();
        ++runs;
    }
    state.counters["launchMs"] = launchMs / runs;
    state.counters["floorMs"] = floorMs / runs;
    state.counters["launchRatio"] = launchMs / floorMs;
    state.counters["launchRatioTarget"] = 3;
    state.counters["residentMB"] = residentMb / runs;
    state.counters["residentMBTarget"] = 120;
}
BENCHMARK(BM_EndToEndLaunch)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EndToEndCpu(benchmark::State& state)
{
    XDisplay display;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !display.isOpen()) {
        state.SkipWithError("no display server: run under scripts/with-services");
        return;
    }
    for (auto _ : state) {
        EndToEndBenchUser fresh;
        PlayerProcess player(fresh.user.environment(), fresh.user.home() + QStringLiteral("/../player.log"),
                             {fresh.skin});
        if (!endToEndBenchPoll(
                [&] { return endToEndBenchDrawn(display, player.pid(), endToEndBenchProbe(), endToEndBenchSkinColour()); },
                30000)) {
            state.SkipWithError("the player's main window was not drawn");
            return;
        }
        PlayerProcess second(fresh.user.environment(), fresh.user.home() + QStringLiteral("/../player.log"),
                             {fresh.music[0], fresh.music[1]});
        second.waitForExit(20000);
        if (!endToEndBenchPoll([] { return MprisRemote::playbackStatus() == QStringLiteral("Playing"); }, 20000)) {
            state.SkipWithError("the player did not start playing");
            return;
        }
        endToEndBenchPoll([] { return false; }, 1000);
        const double playing = endToEndBenchCpuShare(player.pid(), 5000);

        // All three windows shown, then paused.
        const QList<XWindow> windows = display.windowsOf(player.pid());
        if (!windows.isEmpty()) {
            XInput::focus(windows.constFirst().id);
            XInput::key(QStringLiteral("ctrl+2"));
            XInput::key(QStringLiteral("ctrl+3"));
        }
        MprisRemote::call(QStringLiteral("Pause"));
        endToEndBenchPoll([] { return MprisRemote::playbackStatus() == QStringLiteral("Paused"); }, 10000);
        endToEndBenchPoll([] { return false; }, 1000);
        const double paused = endToEndBenchCpuShare(player.pid(), 5000);
        state.counters["playingCpuPercent"] = playing * 100;
        state.counters["playingCpuTargetPercent"] = 4;
        state.counters["pausedCpuPercent"] = paused * 100;
        state.counters["pausedCpuTargetPercent"] = 0.5;
        state.counters["windowsShown"] = double(display.windowsOf(player.pid()).size());
    }
}
BENCHMARK(BM_EndToEndCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
