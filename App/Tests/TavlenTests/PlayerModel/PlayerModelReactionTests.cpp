// The reactions the model installs on its collaborators: player failures, the playlist window's
// hooks, the fallback's notices and the coalesced preference observer.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"
#include "AudioCore/Player/PlayerEvent.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "PlayerModel/PlaylistModel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using MusicBackendKit::OutputDevice;
using MusicBackendKit::QueueEdit;
using ReactionOperation = MusicBackendKitTestSupport::FakeMusicBackend::Operation;
using TavlenTestSupport::PlayerModelFixture;

// Enqueuing a missing file posts nothing; playing it fails on the player, and exactly one notice
// must follow.
TEST(PlayerModelReactionTest, OnlyAFailedEventPostsANotice)
{
    PlayerModelFixture f;
    int notices = 0;
    // Counts only emissions that leave a notice set, so a notice being cleared does not add to the
    // count.
    QObject::connect(f.model.get(), &Tavlen::PlayerModel::noticeChanged, [&] {
        if (f.model->notice())
            ++notices;
    });
    AudioCore::Track missing;
    missing.id = QUuid::createUuid();
    missing.title = QStringLiteral("Gone");
    missing.source = AudioCore::Track::Source::file(QStringLiteral("/nonexistent/gone.wav"));

    f.player->enqueue({missing});
    EXPECT_EQ(notices, 0);
    f.player->play(0);
    // The failure reaches the model asynchronously, hence the wait; runPending then lets any
    // second notice show before the count is checked.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return notices > 0; }));
    TestSupport::runPending();
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(f.model->notice()->text.isEmpty());
}

// With this computer selected and the local feed, the playlist is local and plays the local queue;
// the Music Assistant feed keeps it local but not on the local queue; a remote output clears both.
TEST(PlayerModelReactionTest, ThePlaylistAsksWhereItsQueueLives)
{
    PlayerModelFixture f;
    Tavlen::PlaylistModel& playlist = f.model->playlist();
    const Tavlen::PlaylistHooks& hooks = playlist.hooks();
    EXPECT_TRUE(hooks.isLocal());
    EXPECT_TRUE(hooks.isPlayingLocalQueue());

    f.feedState->setFeed(LibraryBrowser::ThisMacFeed::musicAssistant);
    EXPECT_TRUE(hooks.isLocal());
    EXPECT_FALSE(hooks.isPlayingLocalQueue());

    f.select(QStringLiteral("kitchen"));
    EXPECT_FALSE(hooks.isLocal());
    EXPECT_FALSE(hooks.isPlayingLocalQueue());

    // Playing a local row switches the feed back to local.
    Q_EMIT playlist.localRowWillPlay();
    EXPECT_EQ(f.feedState->feed(), LibraryBrowser::ThisMacFeed::local);

    Q_EMIT playlist.remoteActionRefused();
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Not for Music Assistant queues"));
    Q_EMIT playlist.noticeRaised(QStringLiteral("Queue changed"));
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Queue changed"));
    EXPECT_EQ(f.model->notice()->detail, std::nullopt);

    // A copy of the hooks outlives the model; once the model is gone both queries report false and
    // a remote edit still runs to the end.
    const Tavlen::PlaylistHooks kept = hooks;
    f.model.reset();
    EXPECT_FALSE(kept.isLocal());
    EXPECT_FALSE(kept.isPlayingLocalQueue());
    TestSupport::runTask(kept.onEditRemote(QueueEdit::clear()));
}

// A remote edit must reach the Music Assistant backend with the selected output's ID as its first
// argument; when the backend fails, the returned task fails and the model posts no notice.
TEST(PlayerModelReactionTest, ARemoteEditGoesToTheSelectedOutputsBackendAndItsErrorComesBack)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    const Tavlen::PlaylistHooks& hooks = f.model->playlist().hooks();

    TestSupport::runTask(hooks.onEditRemote(QueueEdit::clear()));
    ASSERT_EQ(f.musicAssistant->callsOf(ReactionOperation::edit).size(), 1);
    EXPECT_EQ(f.musicAssistant->callsOf(ReactionOperation::edit).at(0).arguments.at(0), QStringLiteral("kitchen"));

    f.musicAssistant->fail(ReactionOperation::edit, MusicBackendKit::MusicBackendError::backend(QStringLiteral("No.")));
    MusicBackendKitTestSupport::TaskProbe<void> probe(hooks.onEditRemote(QueueEdit::clear()));
    ASSERT_TRUE(probe.finish());
    EXPECT_TRUE(probe.failed());
    EXPECT_EQ(f.model->notice(), std::nullopt);
}

// When the fallback falls back to the music folder, its text and detail appear as the model's
// notice.
TEST(PlayerModelReactionTest, TheFallbacksNoticesAreShown)
{
    PlayerModelFixture f;
    // Music Assistant is no longer set up: the fallback switches to the folder and says so.
    f.musicAssistantConfigured = false;
    f.fallback->settingsChanged();
    TestSupport::runPending();
    ASSERT_EQ(f.librarySources->selectedID(), QStringLiteral("folder"));
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Using Music Folder"));
    EXPECT_EQ(f.model->notice()->detail, QStringLiteral("Music Assistant isn't set up"));
}

// Several preference writes in one turn must cause a single re-read once events run, and a later
// write causes one more.
TEST(PlayerModelReactionTest, PreferenceWritesInOneTurnGiveOneReRead)
{
    PlayerModelFixture f;
    // Runs the events queued during the launch first, so they do not count as re-reads.
    QCoreApplication::processEvents();
    // Each re-read is one event the fallback handles.
    QStringList calls;
    QObject::connect(f.fallback.get(), &LibraryBrowser::LibraryFallbackController::policyChanged,
                     [&calls] { calls << QStringLiteral("settingsChanged"); });

    f.model->windowState().toggleAlwaysOnTop();
    f.model->windowState().toggleAlwaysOnTop();
    f.defaults.set(QStringLiteral("LibrarySource"), QStringLiteral("folder"));
    EXPECT_TRUE(calls.isEmpty());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList{QStringLiteral("settingsChanged")});

    f.defaults.set(QStringLiteral("LibrarySource"), QStringLiteral("musicAssistant"));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("settingsChanged"), QStringLiteral("settingsChanged")}));
}
