// The fallback controller over the real source controller, two fake backends whose connect()
// is the default probe, stand-in browser models and a manual clock: start-up, timers, probes
// fed back, reports, the failure hook, the replaced-probe rule and stop().
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibrarySourceStandInModel.h"
#include "TestSupport/LogCapture.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "TestSupport/RunTask.h"
#include "Support/Completion.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>

#include <stdexcept>

using namespace LibraryBrowser;
using namespace LibrarySourceTesting;
using namespace std::chrono_literals;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Operation = FakeMusicBackend::Operation;

namespace {

// Shared state for every test: two backends, configured flags, defaults, one manual clock and the
// controllers that build() makes over them.
class LibraryFallbackControllerTest : public testing::Test {
protected:
    // Its id "musicAssistant" is the preferred id that build() hands to the source controller, so
    // it is the source start() tries first.
    std::shared_ptr<FakeMusicBackend> musicAssistant =
        std::make_shared<FakeMusicBackend>("musicAssistant", "Music Assistant", BackendCapabilities::search);
    std::shared_ptr<FakeMusicBackend> folder =
        std::make_shared<FakeMusicBackend>("folder", "Local Folder", BackendCapabilities::localOutput);
    // The lambdas in build() read these flags on every check, so a test can flip them before
    // build() or at any later point.
    bool musicAssistantConfigured = true;
    bool folderConfigured = true;
    // A probe of Music Assistant the test ends by hand, when set.
    std::optional<LibrarySource::Probe> musicAssistantProbe;
    // The source controller keeps the user's choice here under defaultsKey(); the tests read it to
    // see whether a switch was persisted.
    Support::InMemoryDefaults defaults;
    // The same clock is passed to the source controller and twice to the fallback controller, so
    // every advance() drives all their timers at once.
    Support::ManualClock clock;
    std::unique_ptr<LibrarySourceController> sources;
    std::unique_ptr<LibraryFallbackController> fallback;
    // Every notice the controller emits, in order, for checks on notices.last().
    QList<FallbackNotice> notices;

    void build()
    {
        // The old fallback controller is dropped first because it was built over the old *sources,
        // which the next line replaces.
        fallback.reset();
        // An empty Probe is passed unless the test set musicAssistantProbe before calling build();
        // the folder source gets no probe argument at all.
        sources = std::make_unique<LibrarySourceController>(
            QList<LibrarySource>{
                LibrarySource(musicAssistant, [this] { return musicAssistantConfigured; },
                              musicAssistantProbe.value_or(LibrarySource::Probe())),
                LibrarySource(folder, [this] { return folderConfigured; })},
            "musicAssistant", defaults, 100, 300ms, 50, 1024, 4, clock, standInModels());
        // The default schedule waits 5 s after a first failure, which is the delay the timer
        // checks below count on.
        fallback = std::make_unique<LibraryFallbackController>(*sources, RetrySchedule::defaultSchedule(), clock, clock);
        QObject::connect(fallback.get(), &LibraryFallbackController::notice,
                         [this](const FallbackNotice& notice) { notices.append(notice); });
    }

    // Music Assistant fails its connect, the folder answers: the controller falls back.
    void fallBackToFolder()
    {
        // The failed connect is what the probe started by the report gets back, so the policy
        // moves on to probe the folder, which answers, and a 5 s retry timer is set for
        // musicAssistant.
        musicAssistant->fail(Operation::connect, MusicBackendError::unreachable("Server down"));
        fallback->report(std::make_exception_ptr(MusicBackendError::unreachable("x")), "musicAssistant");
        // Lets both probes finish, so the folder is selected and exactly one timer is waiting when
        // this returns.
        TestSupport::runPending();
    }
};

} // namespace

TEST_F(LibraryFallbackControllerTest, StartFallsBackToTheConfiguredSource)
{
    musicAssistantConfigured = false;
    build();
    // The capture starts after build(), so only lines from start() onwards are seen.
    TestSupport::LogCapture log;

    fallback->start();

    EXPECT_EQ(sources->selectedID(), "folder");
    EXPECT_EQ(sources->preferredID(), "musicAssistant");
    // The key stays absent: a fallback selection is not written to defaults, so the user's stored
    // choice is kept.
    EXPECT_TRUE(defaults.stringValue(LibrarySourceController::defaultsKey()).isAbsent());
    EXPECT_TRUE(log.contains("co.quorbel.tavlen.LibraryFallback: fallback to folder"));
    // The detail gives the reason for the switch, here that the preferred source is not
    // configured.
    EXPECT_EQ(notices, (QList<FallbackNotice>{{"Using Local Folder", QString("Music Assistant isn't set up")}}));
    EXPECT_EQ(fallback->status(), (FallbackStatus{"musicAssistant", "Music Assistant", "folder", "Local Folder",
                                                  FallbackReason::notConfigured()}));
}

TEST_F(LibraryFallbackControllerTest, NoticeSignalComesOncePerSwitch)
{
    musicAssistantConfigured = false;
    build();
    QStringList heard;
    // A second listener, so the check covers the signal itself and not only the fixture's
    // collected list.
    QObject::connect(fallback.get(), &LibraryFallbackController::notice, [&heard](const FallbackNotice& notice) {
        heard << "signal " + notice.text + " / " + notice.detail.value_or("none");
    });

    fallback->start();
    // This switches back to musicAssistant, but a user's choice emits no notice, so only the
    // start-up notice is heard.
    fallback->userSelected("musicAssistant"); // the user's own choice has no notice

    EXPECT_EQ(heard, (QStringList{"signal Using Local Folder / Music Assistant isn't set up"}));
}

TEST_F(LibraryFallbackControllerTest, RetriesThePreferredSourceOnTheClockAndRestoresIt)
{
    build();
    fallback->start();
    // Captures only what the fallback and the later restore log, not the start-up.
    TestSupport::LogCapture log;
    fallBackToFolder();

    EXPECT_EQ(sources->selectedID(), "folder");
    EXPECT_EQ(fallback->timerCount(), 1);
    EXPECT_EQ(fallback->probeCount(), 0);
    EXPECT_EQ(notices.last(), (FallbackNotice{"Using Local Folder", QString("Music Assistant can't be reached")}));
    EXPECT_EQ(FallbackText::summary(fallback->status()),
              QString("Using Local Folder: Music Assistant can't be reached. Tavlen switches back when it is."));

    // Holding connect keeps the timed probe open, so the probing state can be checked before it
    // ends.
    musicAssistant->hold(Operation::connect);
    // One millisecond short of the 5 s retry nothing has started; the next millisecond turns the
    // timer into a probe.
    clock.advance(4999ms);
    EXPECT_EQ(fallback->probeCount(), 0);
    EXPECT_EQ(fallback->timerCount(), 1);
    clock.advance(1ms);
    EXPECT_EQ(fallback->probeCount(), 1);
    EXPECT_EQ(fallback->timerCount(), 0);
    EXPECT_TRUE(fallback->policy().health()["musicAssistant"].isProbing);

    // The released connect succeeds, so the probe reports the source reachable and the policy
    // restores the preferred source.
    musicAssistant->release(Operation::connect);
    TestSupport::runPending();
    EXPECT_EQ(fallback->probeCount(), 0);
    EXPECT_EQ(sources->selectedID(), "musicAssistant");
    EXPECT_TRUE(log.contains("restored musicAssistant"));
    EXPECT_EQ(notices.last(), (FallbackNotice{"Back on Music Assistant", std::nullopt}));
    // summary() gives nothing once the preferred source is active again.
    EXPECT_FALSE(FallbackText::summary(fallback->status()));
}

TEST_F(LibraryFallbackControllerTest, UserSelectionPersistsWithoutNoticeOrLog)
{
    build();
    fallback->start();
    // The capture starts after start(), so it would hold any switch logged by userSelected.
    TestSupport::LogCapture log;

    // A user choice makes folder both selected and preferred and is persisted, unlike a fallback.
    fallback->userSelected("folder");

    EXPECT_EQ(sources->selectedID(), "folder");
    EXPECT_EQ(sources->preferredID(), "folder");
    EXPECT_EQ(defaults.stringValue(LibrarySourceController::defaultsKey()).value(), QString("folder"));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(log.lines().filter("LibraryFallback: ").filter(QRegularExpression("restored|fallback to")).isEmpty());
}

TEST_F(LibraryFallbackControllerTest, StatusSignalsOnlyOnChangeAndPolicyOnEveryEvent)
{
    build();
    QSignalSpy status(fallback.get(), &LibraryFallbackController::statusChanged);
    QSignalSpy policy(fallback.get(), &LibraryFallbackController::policyChanged);

    // start() and retryNow() are two policy events but change no status, because the preferred
    // source stays active.
    fallback->start();
    fallback->retryNow(); // nothing ahead, active configured: no change of status
    EXPECT_EQ(policy.count(), 2);
    EXPECT_EQ(status.count(), 0);

    // Changing the preferred source changes the status, so this is the first statusChanged and the
    // third policyChanged.
    fallback->userSelected("folder");
    EXPECT_EQ(policy.count(), 3);
    EXPECT_EQ(status.count(), 1);
}

TEST_F(LibraryFallbackControllerTest, AReplacedTimerStaysSilent)
{
    build();
    fallback->start();
    fallBackToFolder(); // Music Assistant's timer runs out at 5 s
    ASSERT_EQ(fallback->timerCount(), 1);

    // A retry 3 s after Music Assistant's result replaces its timer by one for the rest of the
    // spacing (2 s).
    clock.advance(3s);
    // The policy cancels the 5 s timer and schedules what is left of the 5 s spacing since the
    // last result, 5 s minus 3 s, so the timer count stays at 1.
    fallback->retryNow();
    EXPECT_EQ(fallback->timerCount(), 1);
    clock.advance(1999ms);
    EXPECT_EQ(fallback->probeCount(), 0);
    // Held so that the probe from the new timer stays open through the later advances.
    musicAssistant->hold(Operation::connect);
    clock.advance(1ms);
    EXPECT_EQ(fallback->probeCount(), 1);
    // The replaced timer's due time was also the 5 s mark and is now passed, yet only one probe is
    // out.
    clock.advance(10s); // the first timer stayed silent
    EXPECT_EQ(fallback->probeCount(), 1);
    // Two connects: the failed one from fallBackToFolder() and the probe still held here.
    EXPECT_EQ(musicAssistant->callCount(Operation::connect), 2);
    // Letting the held probe finish before the test ends.
    musicAssistant->release(Operation::connect);
    TestSupport::runPending();
}

TEST_F(LibraryFallbackControllerTest, ReportsCountOnlyForTheSelectedSourceAndUnreachableOrUnauthorized)
{
    // One report: the error, the source it names and whether it should start a probe of
    // musicAssistant.
    struct Case {
        const char* id;
        std::exception_ptr error;
        QString source;
        bool counts;
    };
    // Only unreachable or unauthorized errors that name the selected source count; an unselected
    // source, notConnected, forbidden or an error that is not a MusicBackendError do not.
    const QList<Case> cases{
        {"otherSource", std::make_exception_ptr(MusicBackendError::unreachable("x")), "folder", false},
        {"notConnected", std::make_exception_ptr(MusicBackendError::notConnected()), "musicAssistant", false},
        {"forbidden", std::make_exception_ptr(MusicBackendError::forbidden("no")), "musicAssistant", false},
        {"foreign", std::make_exception_ptr(std::runtime_error("boom")), "musicAssistant", false},
        {"unreachable", std::make_exception_ptr(MusicBackendError::unreachable("x")), "musicAssistant", true},
        {"unauthorized", std::make_exception_ptr(MusicBackendError::unauthorized()), "musicAssistant", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case rebuilds both controllers; the backends are shared across cases, so every hold
        // is paired with a release.
        build();
        fallback->start();
        // A counted report starts a probe of musicAssistant, and the hold keeps it open so
        // probeCount() can see it.
        musicAssistant->hold(Operation::connect);
        fallback->report(c.error, c.source);
        EXPECT_EQ(fallback->probeCount(), c.counts ? 1 : 0);
        // Stop, release, then run pending work, so the held probe ends before the next case builds
        // new controllers.
        fallback->stop();
        musicAssistant->release(Operation::connect);
        TestSupport::runPending();
    }
}

TEST_F(LibraryFallbackControllerTest, BrowserFailuresMapByPhase)
{
    build();
    fallback->start();
    QSignalSpy policy(fallback.get(), &LibraryFallbackController::policyChanged);
    // Both connects are held, so any probe the reports start stays open and can be counted.
    musicAssistant->hold(Operation::connect);
    folder->hold(Operation::connect);
    StandInModel* model = standIn(sources->library());

    // Neither a notFound error in the connect phase nor a backend error while browsing is passed
    // on to the policy.
    model->report(MusicBackendError::notFound(MusicBackendKit::MediaID()), connectPhase);
    model->report(MusicBackendError::backend("x"), browsePhase);
    EXPECT_EQ(policy.count(), 0);

    // A backend error while connecting is taken as musicAssistant being unreachable, with the
    // error text as the detail.
    model->report(MusicBackendError::backend("x"), connectPhase);
    EXPECT_EQ(policy.count(), 1);
    EXPECT_EQ(fallback->policy().health()["musicAssistant"].outcome, SourceProbeOutcome::unreachable("x"));
    EXPECT_EQ(fallback->policy().reason(), FallbackReason::unreachable("x"));
    EXPECT_EQ(fallback->probeCount(), 1); // the folder

    // The first pair of controllers is torn down, letting the held probe of the folder end, before
    // a fresh build.
    fallback->stop();
    TestSupport::runPending();
    build();
    fallback->start();
    musicAssistant->hold(Operation::connect);
    // An unauthorized error while browsing is passed on as a reported failure rather than as a
    // probe result.
    standIn(sources->library())->report(MusicBackendError::unauthorized(), browsePhase);
    EXPECT_EQ(fallback->probeCount(), 1); // failureReported probes Music Assistant
    EXPECT_TRUE(fallback->policy().health()["musicAssistant"].isProbing);

    // A report of a replaced model of a source no longer selected is ignored.
    const std::shared_ptr<QObject> old = sources->library();
    // Selecting the folder replaces the library model, so old now belongs to a source that is no
    // longer selected.
    fallback->userSelected("folder");
    QSignalSpy later(fallback.get(), &LibraryFallbackController::policyChanged);
    standIn(old)->report(MusicBackendError::unreachable("late"), connectPhase);
    EXPECT_EQ(later.count(), 0);
    fallback->stop();
    musicAssistant->release(Operation::connect);
    folder->release(Operation::connect);
    TestSupport::runPending();
}

TEST_F(LibraryFallbackControllerTest, AReplacedProbeEndsSilentlyInEitherOrder)
{
    for (const bool olderEndsFirst : {true, false}) {
        SCOPED_TRACE(olderEndsFirst ? "older first" : "newer first");
        // One entry per probe call; the test ends each call by resolving its entry.
        QList<Support::Completion<SourceProbeOutcome>> pending;
        // Replaces the default probe: each call registers a Completion and waits on it, so the
        // test decides when and how each probe ends.
        musicAssistantProbe = [&pending](Support::CancellationToken) -> QCoro::Task<SourceProbeOutcome> {
            Support::Completion<SourceProbeOutcome> done;
            pending.append(done);
            auto waiting = done.wait(); // ends only when the test says, cancelled or not
            co_return co_await std::move(waiting);
        };
        folderConfigured = false; // no fall-back probe of the folder after Music Assistant's result
        build();
        fallback->start();
        // Counts policyChanged emissions, to see which probe endings reach the policy.
        int events = 0;
        QObject::connect(fallback.get(), &LibraryFallbackController::policyChanged, [&events] { ++events; });

        // The report of the selected source starts the first probe.
        fallback->report(std::make_exception_ptr(MusicBackendError::unreachable("x")), "musicAssistant");
        ASSERT_EQ(pending.size(), 1);
        fallback->userSelected("musicAssistant"); // renews every record while the probe is out
        // A second report after the renewal starts a new probe while the first is still pending.
        fallback->report(std::make_exception_ptr(MusicBackendError::unreachable("x")), "musicAssistant");
        ASSERT_EQ(pending.size(), 2);
        // The controller counts only the newer probe; the older one was replaced.
        EXPECT_EQ(fallback->probeCount(), 1);
        // Only the endings of the two probes should be counted from here.
        events = 0;

        // first is the index of the probe that ends first: 0 is the older one, 1 the newer.
        const int first = olderEndsFirst ? 0 : 1;
        const int second = 1 - first;
        // If the older ends first, nothing is recorded and the newer is still open; if the newer
        // ends first, its result is recorded and probing stops.
        pending[first].resolve(SourceProbeOutcome::unreachable(first == 0 ? "older" : "newer"));
        TestSupport::runPending();
        EXPECT_EQ(events, first == 0 ? 0 : 1);
        EXPECT_EQ(fallback->probeCount(), first == 0 ? 1 : 0);
        EXPECT_EQ(fallback->policy().health()["musicAssistant"].isProbing, first == 0);
        // Whichever probe ends second, only the newer probe's result is ever recorded, so exactly
        // one event and one failure are counted in both orders.
        pending[second].resolve(SourceProbeOutcome::unreachable(second == 0 ? "older" : "newer"));
        TestSupport::runPending();
        EXPECT_EQ(events, 1);
        EXPECT_EQ(fallback->probeCount(), 0);
        EXPECT_EQ(fallback->policy().health()["musicAssistant"].outcome, SourceProbeOutcome::unreachable("newer"));
        EXPECT_EQ(fallback->policy().health()["musicAssistant"].failures, 1);
    }
}

TEST_F(LibraryFallbackControllerTest, StopDuringAProbeStillEndsInAbort)
{
    build();
    fallback->start();
    // Holds musicAssistant's connect so the probe started by the report stays open across stop().
    musicAssistant->hold(Operation::connect, {}, false);
    fallback->report(std::make_exception_ptr(MusicBackendError::unreachable("x")), "musicAssistant");
    ASSERT_EQ(fallback->probeCount(), 1);

    // stop() drops the controller's probe at once, while the policy still marks the source as
    // probing until that probe really ends.
    fallback->stop();
    EXPECT_EQ(fallback->probeCount(), 0);
    EXPECT_TRUE(fallback->policy().health()["musicAssistant"].isProbing);
    musicAssistant->release(Operation::connect);
    // The probe that ends after stop() is taken as aborted: probing is cleared, no outcome is
    // stored, and musicAssistant stays selected.
    TestSupport::runPending();
    EXPECT_FALSE(fallback->policy().health()["musicAssistant"].isProbing);
    EXPECT_FALSE(fallback->policy().health()["musicAssistant"].outcome); // aborted, not recorded
    EXPECT_EQ(sources->selectedID(), "musicAssistant");
}
