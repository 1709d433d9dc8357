// Output selection and library play: what selecting an output does to running playback, the
// order of transfers and grouping steps, reconciling with a fresh list, the name cut of notices,
// and library play with its gates, stops and failures.
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/OutputMove.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

using LibraryBrowser::OutputSelection;
using LibraryBrowser::ThisMacFeed;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::PlayMode;
using MusicBackendKit::PlayRequest;
using MusicBackendKitTestSupport::FakeMusicBackend;
using TavlenTestSupport::PlayerModelFixture;
using Op = FakeMusicBackend::Operation;

namespace {

// Wraps a raw string in an output ID.
OutputDevice::ID outputSelectionID(const char* raw)
{
    return OutputDevice::ID(QString::fromUtf8(raw));
}

// A remote speaker with the given name; the remaining constructor arguments are passed as given.
OutputDevice outputSelectionSpeaker(const char* id, const QString& name)
{
    return OutputDevice(outputSelectionID(id), name, OutputDevice::Kind::remote, true, false, std::nullopt);
}

// The selected output's now playing in `state`, as the following would have set it.
void outputSelectionPlaying(PlayerModelFixture& f, NowPlaying::State state)
{
    // Sets the selected output's state directly on the controller, so no backend push is needed.
    NowPlaying value = NowPlaying::idle(f.model->outputs().selectedOutput(), f.wallNow());
    value.state = state;
    f.model->outputs().setNowPlaying(value);
}

// Each transfer call as its arguments joined by spaces, for example "kitchen office true".
QStringList outputSelectionTransfers(const FakeMusicBackend& backend)
{
    QStringList result;
    for (const FakeMusicBackend::Call& call : backend.callsOf(Op::transfer))
        result << call.arguments.join(QLatin1Char(' '));
    return result;
}

// Two tracks, "1" and "2", played with replace(0) unless a mode is given.
PlayRequest outputSelectionRequest(PlayMode mode = PlayMode::replace(0))
{
    return PlayRequest{{MediaID(MediaKind::track, QStringLiteral("1")), MediaID(MediaKind::track, QStringLiteral("2"))},
                       mode};
}

} // namespace

// selectOutput ---------------------------------------------------------------------------------

struct SelectOutputCase {
    const char* id;
    // Selected before the test calls selectOutput.
    const char* from;           // selected before
    ThisMacFeed feed;
    NowPlaying::State state;    // of `from`
    const char* to;
    // Expected transfer lines in call order; empty means no transfer.
    QStringList transfers;      // "from to autoPlay"
    std::optional<QString> notice;
    // Whether the controller should have asked for This Mac's own stream.
    bool ownStreamRequested;
    // Feed expected after the selection.
    ThisMacFeed feedAfter;
};

class SelectOutputTest : public ::testing::TestWithParam<SelectOutputCase> {};

TEST_P(SelectOutputTest, MovesKeepsOrOnlySelects)
{
    const SelectOutputCase& c = GetParam();
    PlayerModelFixture f;
    // Setup order: select the source, set the feed, set its state, then clear any notice, so only
    // selectOutput's own notice is compared.
    f.select(QString::fromUtf8(c.from));
    f.feedState->setFeed(c.feed);
    outputSelectionPlaying(f, c.state);
    f.model->setNotice(std::nullopt);

    f.model->outputs().selectOutput(outputSelectionID(c.to));
    TestSupport::runPending();

    EXPECT_EQ(f.model->outputs().selectedOutput(), outputSelectionID(c.to));
    EXPECT_EQ(outputSelectionTransfers(*f.musicAssistant), c.transfers);
    // The notice text, or nullopt when there is no notice, so both cases compare with the same
    // field.
    EXPECT_EQ(f.model->notice() ? std::optional(f.model->notice()->text) : std::nullopt, c.notice);
    EXPECT_EQ(f.model->outputs().ownStreamRequested(), c.ownStreamRequested);
    EXPECT_EQ(f.feedState->feed(), c.feedAfter);
}

// Worked cases: the same output does nothing. Leaving This Mac while its own queue plays moves
// nothing and shows the local-stays notice. A stopped source only selects. Going to this-mac from
// paused kitchen sends "kitchen this-mac false", requests the own stream and switches the feed to
// Music Assistant; from playing kitchen the autoPlay flag is true. Loading counts as playing
// between two remotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectOutputTest,
    ::testing::Values(
        SelectOutputCase{"sameOutput", "kitchen", ThisMacFeed::local, NowPlaying::State::playing, "kitchen", {},
                         std::nullopt, false, ThisMacFeed::local},
        SelectOutputCase{"remoteWhileOwnQueuePlays", "this-mac", ThisMacFeed::local, NowPlaying::State::playing,
                         "kitchen", {}, LibraryBrowser::OutputMove::localStaysText(), false, ThisMacFeed::local},
        SelectOutputCase{"sourceStopped", "kitchen", ThisMacFeed::local, NowPlaying::State::stopped, "office", {},
                         std::nullopt, false, ThisMacFeed::local},
        SelectOutputCase{"thisMacFromPausedRemote", "kitchen", ThisMacFeed::local, NowPlaying::State::paused,
                         "this-mac", {"kitchen this-mac false"}, std::nullopt, true, ThisMacFeed::musicAssistant},
        SelectOutputCase{"thisMacFromPlayingRemote", "kitchen", ThisMacFeed::local, NowPlaying::State::playing,
                         "this-mac", {"kitchen this-mac true"}, std::nullopt, true, ThisMacFeed::musicAssistant},
        SelectOutputCase{"remoteFromLoadingRemote", "kitchen", ThisMacFeed::local, NowPlaying::State::loading,
                         "office", {"kitchen office true"}, std::nullopt, false, ThisMacFeed::local}),
    [](const ::testing::TestParamInfo<SelectOutputCase>& info) { return std::string(info.param.id); });

TEST(SelectOutputOrderTest, FeedAndFlagAreSetBeforeTheTransferGoesOut)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    outputSelectionPlaying(f, NowPlaying::State::paused);
    // Holding the transfer keeps it pending, so feed and flag can be checked before it answers.
    f.musicAssistant->hold(Op::transfer);

    f.model->outputs().selectOutput(OutputDevice::thisMacID());
    TestSupport::runPending();

    // Exactly one transfer is waiting, and the feed and flag are already set.
    ASSERT_EQ(f.musicAssistant->waiting(Op::transfer), 1);
    EXPECT_EQ(f.feedState->feed(), ThisMacFeed::musicAssistant);
    EXPECT_TRUE(f.model->outputs().ownStreamRequested());
    // The feed change re-followed This Mac on the Music Assistant backend before the transfer.
    const QStringList lines = f.callLog->lines();
    // If the transfer line is missing, indexOf gives −1, and the EXPECT_LT below fails because
    // follow is at least 0.
    const qsizetype follow = lines.lastIndexOf(QStringLiteral("musicAssistant nowPlaying this-mac"));
    const qsizetype transfer = lines.indexOf(QStringLiteral("musicAssistant transfer kitchen this-mac false"));
    EXPECT_GE(follow, 0);
    EXPECT_LT(follow, transfer);
    // Released so the transfer task finishes before the fixture is destroyed.
    f.musicAssistant->release(Op::transfer);
    TestSupport::runPending();
}

TEST(SelectOutputOrderTest, TransfersRunStrictlyOneAfterAnother)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    outputSelectionPlaying(f, NowPlaying::State::playing);
    f.musicAssistant->hold(Op::transfer);

    // The second selection starts from office, the output selected by the first call, so its
    // transfer source is office.
    f.model->outputs().selectOutput(outputSelectionID("office"));
    outputSelectionPlaying(f, NowPlaying::State::playing);
    f.model->outputs().selectOutput(outputSelectionID("garden"));
    TestSupport::runPending();
    // While the first transfer is held, the second has not been sent.
    EXPECT_EQ(outputSelectionTransfers(*f.musicAssistant), (QStringList{"kitchen office true"}));

    f.musicAssistant->release(Op::transfer);
    TestSupport::runPending();
    // After the first finishes, the second goes out from office to garden.
    EXPECT_EQ(outputSelectionTransfers(*f.musicAssistant), (QStringList{"kitchen office true", "office garden true"}));
    ASSERT_TRUE(f.model->outputs().outputMoveTask());
    // The move task ends settled once both transfers are done.
    EXPECT_TRUE(f.model->outputs().outputMoveTask()->isSettled());
}

TEST(SelectOutputOrderTest, AFailedTransferToThisMacWithoutAStreamGoesBackToTheLocalFeed)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    outputSelectionPlaying(f, NowPlaying::State::playing);
    // The transfer to This Mac fails as unreachable while no stream runs.
    f.musicAssistant->fail(Op::transfer, MusicBackendError::unreachable(QStringLiteral("The server is away.")));

    f.model->outputs().selectOutput(OutputDevice::thisMacID());
    TestSupport::runPending();

    // The feed goes back to local and the error text becomes the notice. This Mac stays selected,
    // and the own-stream request is withdrawn.
    EXPECT_EQ(f.feedState->feed(), ThisMacFeed::local);
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("The server is away."));
    EXPECT_EQ(f.model->outputs().selectedOutput(), OutputDevice::thisMacID());
    EXPECT_FALSE(f.model->outputs().ownStreamRequested());
}

TEST(SelectOutputOrderTest, AFailedTransferToThisMacWhileAStreamRunsKeepsTheStreamFeed)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    outputSelectionPlaying(f, NowPlaying::State::playing);
    // A stream into This Mac is running before the failed transfer.
    ASSERT_TRUE(f.streamIntoThisMac());
    f.musicAssistant->fail(Op::transfer, MusicBackendError::unreachable(QStringLiteral("The server is away.")));

    f.model->outputs().selectOutput(OutputDevice::thisMacID());
    TestSupport::runPending();

    // With a stream already running, the failure leaves the Music Assistant feed in place.
    EXPECT_EQ(f.feedState->feed(), ThisMacFeed::musicAssistant);
}

TEST(SelectOutputOrderTest, ChangeRulesKeepAGroupThatTheNewOutputLeadsAndRememberTheOldOutput)
{
    PlayerModelFixture f;
    // A group led by kitchen is set while This Mac is still the selected output.
    f.model->outputs().setOutputSelection(OutputSelection(outputSelectionID("kitchen"), {outputSelectionID("office")}));
    const int before = f.musicAssistant->callCount(Op::nowPlaying);

    // kitchen leads the group, so its member office is kept. This Mac is remembered as the
    // previous target, and one new now-playing follow is made.
    f.model->outputs().setSelectedOutput(outputSelectionID("kitchen"));

    EXPECT_EQ(f.model->outputs().outputSelection().members, (QList<OutputDevice::ID>{outputSelectionID("office")}));
    EXPECT_EQ(f.model->outputs().previousTarget(), OutputDevice::thisMacID());
    EXPECT_EQ(f.musicAssistant->callCount(Op::nowPlaying), before + 1);

    // garden leads no group, so the selection drops to garden alone and kitchen becomes the
    // previous target.
    f.model->outputs().setSelectedOutput(outputSelectionID("garden"));
    EXPECT_EQ(f.model->outputs().outputSelection(), OutputSelection(outputSelectionID("garden"), {}));
    EXPECT_EQ(f.model->outputs().previousTarget(), outputSelectionID("kitchen"));
}

// applyOutputSelection -------------------------------------------------------------------------

TEST(ApplyOutputSelectionTest, NoStepsChangesNothing)
{
    PlayerModelFixture f;
    // With an empty step list, the selection stays This Mac and no selection task is created.
    f.model->outputs().applyOutputSelection(OutputSelection(outputSelectionID("kitchen"), {}), {});
    TestSupport::runPending();
    EXPECT_EQ(f.model->outputs().outputSelection(), OutputSelection::thisMac());
    EXPECT_FALSE(f.model->outputs().outputSelectionTask());
}

struct GroupingFailureCase {
    const char* id;
    const char* failingLeader;  // the setGroupMembers call that fails
    // The selection expected after the failed step.
    OutputSelection expected;
    // The output expected to be selected after the failure.
    const char* selected;
};

class ApplyOutputSelectionFailureTest : public ::testing::TestWithParam<GroupingFailureCase> {};

TEST_P(ApplyOutputSelectionFailureTest, RollsBackByWhetherAMoveWasMade)
{
    const GroupingFailureCase& c = GetParam();
    PlayerModelFixture f;
    // Before the change, kitchen leads a group with office.
    const OutputSelection old(outputSelectionID("kitchen"), {outputSelectionID("office")});
    f.select(QStringLiteral("kitchen"));
    f.model->outputs().setOutputSelection(old);
    // setGroupMembers fails once, and only for the case's leader.
    f.musicAssistant->fail(Op::setGroupMembers, MusicBackendError::backend(QStringLiteral("No grouping now.")),
                           FakeMusicBackend::Times::once, QString::fromUtf8(c.failingLeader));

    // Three steps in order: take office out of kitchen's group, move to garden, then add cellar to
    // garden.
    f.model->outputs().applyOutputSelection(
        OutputSelection(outputSelectionID("garden"), {outputSelectionID("cellar")}),
        {OutputSelection::Step::setMembers(outputSelectionID("kitchen"), {}, {outputSelectionID("office")}),
         OutputSelection::Step::move(outputSelectionID("garden")),
         OutputSelection::Step::setMembers(outputSelectionID("garden"), {outputSelectionID("cellar")}, {})});
    TestSupport::runPending();

    EXPECT_EQ(f.model->outputs().outputSelection(), c.expected);
    EXPECT_EQ(f.model->outputs().selectedOutput(), outputSelectionID(c.selected));
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("No grouping now."));
}

// If garden's step fails, the move has been made, so the result is garden alone with garden
// selected. If kitchen's step fails, nothing has moved, so the old kitchen+office group and
// selection come back. The error text is the notice in both cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyOutputSelectionFailureTest,
    ::testing::Values(
        GroupingFailureCase{"lastStepFails", "garden", OutputSelection(outputSelectionID("garden"), {}), "garden"},
        GroupingFailureCase{"firstStepFails", "kitchen",
                            OutputSelection(outputSelectionID("kitchen"), {outputSelectionID("office")}), "kitchen"}),
    [](const ::testing::TestParamInfo<GroupingFailureCase>& info) { return std::string(info.param.id); });

TEST(ApplyOutputSelectionTest, AMoveStepWaitsForItsTransferBeforeTheNextStep)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    outputSelectionPlaying(f, NowPlaying::State::playing);
    // Holds the transfer so the move step cannot finish.
    f.musicAssistant->hold(Op::transfer);

    f.model->outputs().applyOutputSelection(
        OutputSelection(outputSelectionID("garden"), {outputSelectionID("cellar")}),
        {OutputSelection::Step::move(outputSelectionID("garden")),
         OutputSelection::Step::setMembers(outputSelectionID("garden"), {outputSelectionID("cellar")}, {})});
    TestSupport::runPending();
    EXPECT_EQ(f.musicAssistant->callCount(Op::transfer), 1);
    // The group step waits for the held transfer.
    EXPECT_EQ(f.musicAssistant->callCount(Op::setGroupMembers), 0);

    f.musicAssistant->release(Op::transfer);
    TestSupport::runPending();
    // After release, the group step runs once and the selection task settles.
    EXPECT_EQ(f.musicAssistant->callCount(Op::setGroupMembers), 1);
    EXPECT_TRUE(f.model->outputs().outputSelectionTask()->isSettled());
}

// refreshOutputs --------------------------------------------------------------------------------

TEST(RefreshOutputsTest, AVanishedSpeakerGivesWayToTheFirstSurvivingMemberWithANotice)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    // kitchen leads with twenty as its member, but the fresh list has only twenty, whose name is
    // 20 letters long.
    f.model->outputs().setOutputSelection(OutputSelection(outputSelectionID("kitchen"), {outputSelectionID("twenty")}));
    f.musicAssistant->library.outputs = {outputSelectionSpeaker("twenty", QStringLiteral("ABCDEFGHIJKLMNOPQRST"))};

    // runTask drives the refresh to completion.
    TestSupport::runTask(f.model->outputs().refreshOutputs());

    EXPECT_EQ(f.model->outputs().selectedOutput(), outputSelectionID("twenty"));
    EXPECT_EQ(f.model->outputs().outputSelection(), OutputSelection(outputSelectionID("twenty"), {}));
    ASSERT_TRUE(f.model->notice());
    // The prefix "Output switched to " is 19 characters; the 31-character limit leaves 31 − 19 =
    // 12 for the name, giving "ABCDEFGHIJKL".
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Output switched to ABCDEFGHIJKL"));
}

TEST(RefreshOutputsTest, NothingSurvivingSelectsThisMac)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    // kitchen is not in the fake's output list and no member survives, so the selection falls to
    // This Mac.
    TestSupport::runTask(f.model->outputs().refreshOutputs());
    EXPECT_EQ(f.model->outputs().selectedOutput(), OutputDevice::thisMacID());
    ASSERT_TRUE(f.model->notice());
    // The notice's 31 characters cut the name.
    EXPECT_TRUE(f.model->notice()->text.startsWith(QStringLiteral("Output switched to This Comput")))
        << f.model->notice()->text.toStdString();
}

TEST(RefreshOutputsTest, OnlyMembersChangedUpdatesTheSelectionWithoutANotice)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    f.model->outputs().setOutputSelection(OutputSelection(outputSelectionID("kitchen"), {outputSelectionID("office")}));
    // kitchen survives but office does not.
    f.musicAssistant->library.outputs = {outputSelectionSpeaker("kitchen", QStringLiteral("Kitchen"))};

    TestSupport::runTask(f.model->outputs().refreshOutputs());

    EXPECT_EQ(f.model->outputs().outputSelection(), OutputSelection(outputSelectionID("kitchen"), {}));
    EXPECT_EQ(f.model->outputs().selectedOutput(), outputSelectionID("kitchen"));
    // Only the members changed, so the selection is updated without a notice.
    EXPECT_FALSE(f.model->notice());
}

TEST(RefreshOutputsTest, AHintLeavesTheSelectionAlone)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    // The output list call fails as unreachable.
    f.musicAssistant->fail(Op::outputs, MusicBackendError::unreachable(QStringLiteral("The server is away.")));
    TestSupport::runTask(f.model->outputs().refreshOutputs());
    // The failure becomes a picker hint; the selection stays, and the list is asked for only once.
    ASSERT_TRUE(f.outputPicker->hint());
    EXPECT_EQ(f.model->outputs().selectedOutput(), outputSelectionID("kitchen"));
    EXPECT_EQ(f.musicAssistant->callCount(Op::outputs), 1);
}

// truncated -----------------------------------------------------------------------------------

struct TruncatedCase {
    const char* id;
    QString text;
    // Limit in UTF-16 code units; zero or negative gives an empty string.
    qsizetype limit;
    QString expected;
};

class TruncatedTest : public ::testing::TestWithParam<TruncatedCase> {};

TEST_P(TruncatedTest, CutsWholeCharactersWithinTheLimit)
{
    const TruncatedCase& c = GetParam();
    EXPECT_EQ(Tavlen::OutputsController::truncated(c.text, c.limit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TruncatedTest,
    ::testing::Values(
        TruncatedCase{"elevenLettersToFive", QStringLiteral("Living Room"), 5, QStringLiteral("Livin")},
        TruncatedCase{"empty", QString(), 5, QString()},
        TruncatedCase{"limitZero", QStringLiteral("Kitchen"), 0, QString()},
        TruncatedCase{"limitNegative", QStringLiteral("Kitchen"), -3, QString()},
        TruncatedCase{"emojiFifth", QStringLiteral("abcd\U0001F3B5ef"), 5, QStringLiteral("abcd")},
        TruncatedCase{"combiningMarkKept", QStringLiteral("abce\u0301f"), 5, QStringLiteral("abce\u0301")},
        TruncatedCase{"combiningMarkNotSplit", QStringLiteral("abcde\u0301"), 5, QStringLiteral("abcd")},
        TruncatedCase{"shortStays", QStringLiteral("Den"), 12, QStringLiteral("Den")}),
    [](const ::testing::TestParamInfo<TruncatedCase>& info) { return std::string(info.param.id); });

TEST(TruncatedSurrogateTest, ALoneSurrogateIsNeverSplitAway)
{
    QString text = QStringLiteral("abc");
    // A high surrogate with no low surrogate after it sits at index 3, right where a limit of 4
    // cuts.
    text.append(QChar(0xD83C));
    text.append(QStringLiteral("xyz"));
    const QString cut = Tavlen::OutputsController::truncated(text, 4);
    // Only the bound and the "abc" prefix are checked, so the lone unit may be kept or dropped.
    EXPECT_LE(cut.size(), 4);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("abc")));
}

// playFromLibrary -------------------------------------------------------------------------------

TEST(PlayFromLibraryTest, NoRequestDoesNothingAndLogsNothing)
{
    PlayerModelFixture f;
    TestSupport::LogCapture log;
    // No request: no log line and no play call.
    f.model->outputs().playFromLibrary(std::nullopt);
    TestSupport::runPending();
    EXPECT_FALSE(log.contains(QStringLiteral("play from library")));
    EXPECT_EQ(f.musicAssistant->callCount(Op::play), 0);
}

TEST(PlayFromLibraryTest, LogsTheCountAndTheMode)
{
    PlayerModelFixture f;
    TestSupport::LogCapture log;
    f.model->outputs().playFromLibrary(outputSelectionRequest(PlayMode::append()));
    TestSupport::runPending();
    // The log line carries the item count, 2, and the mode, append.
    EXPECT_TRUE(log.contains(QStringLiteral("play from library: 2 item(s), append")));
}

TEST(PlayFromLibraryTest, FolderSourceIsRefusedOnARemoteOutputOrAGroup)
{
    // Each round builds a fresh fixture: one selects a remote output, the other groups kitchen
    // under This Mac.
    for (const bool grouped : {false, true}) {
        PlayerModelFixture f;
        f.librarySources->select(QStringLiteral("folder"), false);
        if (grouped)
            f.model->outputs().setOutputSelection(OutputSelection(OutputDevice::thisMacID(), {outputSelectionID("kitchen")}));
        else
            f.select(QStringLiteral("kitchen"));

        f.model->outputs().playFromLibrary(outputSelectionRequest());
        TestSupport::runPending();

        ASSERT_TRUE(f.model->notice()) << grouped;
        EXPECT_EQ(f.model->notice()->text, QStringLiteral("Switch the output to This Computer to play local files."));
        // The refusal plays nothing and leaves the feed local.
        EXPECT_EQ(f.folder->callCount(Op::play), 0);
        EXPECT_EQ(f.feedState->feed(), ThisMacFeed::local);
    }
}

TEST(PlayFromLibraryTest, FolderSourceOnThisMacStopsTheOthersBeforeItPlays)
{
    PlayerModelFixture f;
    f.model->outputs().watchPlaybackActivity();
    f.select(QStringLiteral("kitchen"));
    // kitchen reports that it is playing, so it is among the outputs to stop.
    ASSERT_TRUE(f.serverReports({MusicBackendKit::OutputActivity(
        outputSelectionID("kitchen"), QStringLiteral("Kitchen"), NowPlaying::State::playing, std::nullopt, 1.0)}));
    f.select(QStringLiteral("this-mac"));
    // Starts from the Music Assistant feed so the switch to local can be seen.
    f.feedState->setFeed(ThisMacFeed::musicAssistant);
    f.librarySources->select(QStringLiteral("folder"), false);
    // Holding transport keeps the stop unanswered.
    f.musicAssistant->hold(Op::transport);
    // Clears the call log so only calls from this play are ordered below.
    f.callLog->clear();

    f.model->outputs().playFromLibrary(outputSelectionRequest());
    TestSupport::runPending();
    // The feed is already local while the stop is still pending.
    EXPECT_EQ(f.feedState->feed(), ThisMacFeed::local);
    EXPECT_EQ(f.folder->callCount(Op::play), 0);  // the stop has not answered yet

    f.musicAssistant->release(Op::transport);
    TestSupport::runPending();
    // Keeps the first three words of each transport or play line: the stop for kitchen must come
    // before the folder plays on this-mac.
    QStringList order;
    for (const QString& line : f.callLog->lines())
        if (line.contains(QStringLiteral(" transport ")) || line.contains(QStringLiteral(" play ")))
            order << line.section(QLatin1Char(' '), 0, 2);
    EXPECT_EQ(order, (QStringList{"musicAssistant transport kitchen", "folder play this-mac"}));
}

TEST(PlayFromLibraryTest, MusicAssistantSourceOnThisMacAsksForItsOwnStream)
{
    PlayerModelFixture f;
    // With the default source on This Mac, play goes to Music Assistant and targets this-mac.
    f.model->outputs().playFromLibrary(outputSelectionRequest());
    TestSupport::runPending();
    EXPECT_EQ(f.feedState->feed(), ThisMacFeed::musicAssistant);
    EXPECT_TRUE(f.model->outputs().ownStreamRequested());
    ASSERT_EQ(f.musicAssistant->callCount(Op::play), 1);
    EXPECT_EQ(f.musicAssistant->callsOf(Op::play).first().arguments.contains(QStringLiteral("this-mac")), true);
}

TEST(PlayFromLibraryTest, ARefusalWithoutAStreamGoesBackToTheLocalFeedAndTellsTheFallback)
{
    PlayerModelFixture f;
    f.probesWait = true;
    // Play fails as unreachable while no stream runs.
    f.musicAssistant->fail(Op::play, MusicBackendError::unreachable(QStringLiteral("The server is away.")));

    f.model->outputs().playFromLibrary(outputSelectionRequest());
    TestSupport::runPending();

    // The feed goes back to local and the own-stream request is withdrawn.
    EXPECT_EQ(f.feedState->feed(), ThisMacFeed::local);
    EXPECT_FALSE(f.model->outputs().ownStreamRequested());
    // The fallback takes the failure of the active source and probes it.
    EXPECT_EQ(f.fallbackProbes, QStringList{QStringLiteral("musicAssistant")});
    ASSERT_TRUE(f.model->notice());
    // The server's error text is the notice.
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("The server is away."));
}
