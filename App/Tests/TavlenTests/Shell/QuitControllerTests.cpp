// The quit phases with an injected terminate action: at once with nothing to stop, after the
// stop (bounded on the manual clock) otherwise, at once on a second request, and SIGTERM through
// the self-pipe. The will-terminate steps always run before the terminate action, once.
#include "Shell/QuitController.h"

#include "Support/ClockTimer.h"
#include "Support/ManualClock.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/RunTask.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

using Tavlen::QuitController;

namespace {

struct QuitRecorder {
    QStringList steps;
    std::optional<Support::SharedCompletion<void>> stop;

    QuitController::Steps make()
    {
        return {
            .stopPlayback = [this] {
                steps << QStringLiteral("stop");
                return stop;
            },
            .willTerminate = [this] { steps << QStringLiteral("save"); },
            .terminate = [this] { steps << QStringLiteral("terminate"); },
        };
    }
};

// Counts the close events a window receives.
class QuitCloseCounter final : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

} // namespace

TEST(ShellQuitController, NothingToStopTerminatesAtOnceAfterTheLastSaves)
{
    QuitRecorder recorder;
    QuitController quit(recorder.make());
    QObject::connect(&quit, &QuitController::terminating, [&recorder] { recorder.steps << QStringLiteral("terminating"); });
    quit.requestQuit();
    EXPECT_EQ(recorder.steps, QStringList({"stop", "terminating", "save", "terminate"}));
    quit.requestQuit();
    EXPECT_EQ(recorder.steps.size(), 4) << "a terminated controller does nothing more";
}

TEST(ShellQuitController, AStopThatNeverAnswersEndsWithItsBoundAndASecondRequestQuitsAtOnce)
{
    for (const bool secondRequest : {false, true}) {
        SCOPED_TRACE(secondRequest ? "second request" : "waiting for the bound");
        Support::ManualClock clock;
        QuitRecorder recorder;
        Support::SharedCompletion<void> stop;
        recorder.stop = stop;
        // The player model's quit stop completes after 1.5 s whether or not the outputs answered.
        Support::ClockTimer bound;
        bound.start(clock, std::chrono::milliseconds(1500), [stop] { stop.resolve(); });
        QuitController quit(recorder.make());
        quit.requestQuit();
        TestSupport::runPending();
        EXPECT_TRUE(quit.isStopPending());
        EXPECT_EQ(recorder.steps, QStringList({"stop"}));
        if (secondRequest) {
            quit.requestQuit();
            EXPECT_EQ(recorder.steps, QStringList({"stop", "save", "terminate"}));
        } else {
            clock.advance(std::chrono::milliseconds(1499));
            TestSupport::runPending();
            EXPECT_FALSE(quit.hasTerminated());
            clock.advance(std::chrono::milliseconds(1));
            TestSupport::runPending();
            EXPECT_EQ(recorder.steps, QStringList({"stop", "save", "terminate"}));
        }
        // The stop completing after a quick second request ends nothing twice.
        stop.resolve();
        TestSupport::runPending();
        EXPECT_EQ(recorder.steps.size(), 3);
    }
}

TEST(ShellQuitController, SigtermBecomesAQuitRequestThroughTheEventLoop)
{
    QuitRecorder recorder;
    QuitController quit(recorder.make());
    quit.watchSignals();
    std::raise(SIGTERM);
    EXPECT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil([&] { return quit.hasTerminated(); }));
    EXPECT_EQ(recorder.steps, QStringList({"stop", "save", "terminate"}));
}

// The production terminate action ends the application's loop without closing the windows: their
// close hooks record a user's close (the equalizer and playlist flags, the welcome dismissal).
TEST(ShellQuitController, TheProductionTerminateEndsTheLoopWithoutClosingAnyWindow)
{
    QuitCloseCounter window;
    window.show();
    QuitController quit({.stopPlayback = [] { return std::optional<Support::SharedCompletion<void>>(); },
                         .willTerminate = {},
                         .terminate = {}});
    QTimer::singleShot(0, &quit, [&quit] { quit.requestQuit(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(quit.hasTerminated());
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(window.isVisible());
}
