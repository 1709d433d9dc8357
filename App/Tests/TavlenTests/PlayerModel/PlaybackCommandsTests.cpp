// The Playback menu, offscreen: its items, shortcuts, enable rules and check marks.
#include "Controllers/OutputsController.h"
#include "Shell/PlaybackCommands.h"

#include "AudioCore/Player/Player.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using Tavlen::PlaybackCommands;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// Returns the first non-null action whose text equals the title exactly, and nullptr when none
// matches. Callers dereference the result without checking, so a title that does not match stops
// the test with a crash rather than a failed expectation.
QAction* playbackAction(const PlaybackCommands& commands, const QString& title)
{
    for (QAction* action : commands.items())
        if (action && action->text() == title)
            return action;
    return nullptr;
}

} // namespace

TEST(PlaybackCommandsTest, TheMenuHoldsTheItemsInOrderWithTheirShortcuts)
{
    PlayerModelFixture f;
    PlaybackCommands commands(*f.model);
    std::unique_ptr<QMenu> menu(commands.makeMenu());
    // A second menu built from the same commands is used to check that both menus hold the same
    // QAction objects.
    std::unique_ptr<QMenu> other(commands.makeMenu());

    EXPECT_EQ(menu->title(), QStringLiteral("Playback"));
    QStringList layout;
    // Separators show as "-", and every other action shows as its text followed by its shortcut.
    for (QAction* action : menu->actions())
        layout << (action->isSeparator() ? QStringLiteral("-")
                                         : action->text() + QStringLiteral(" ") + action->shortcut().toString());
    // "Save Queue as Playlist…" has no shortcut, so its entry ends with the bare space that the
    // layout loop appends.
    EXPECT_EQ(layout, (QStringList{
                          "Library Ctrl+L", "-", "Previous Meta+Ctrl+Z", "Play Meta+Ctrl+Space", "Pause Meta+Ctrl+C",
                          "Stop Meta+Ctrl+V", "Next Meta+Ctrl+B", "-", "Seek Back 5 Seconds Meta+Ctrl+,",
                          "Seek Forward 5 Seconds Meta+Ctrl+.", "-", "Volume Up Meta+Ctrl+PgUp",
                          "Volume Down Meta+Ctrl+PgDown", "-", "Shuffle Meta+Ctrl+S", "Repeat Meta+Ctrl+T", "-",
                          QStringLiteral("Save Queue as Playlist\u2026 "), "Favorite Current Track Meta+Ctrl+L"}));
    for (QAction* action : commands.items()) {
        if (!action)
            continue;
        // With Qt::ApplicationShortcut each shortcut fires from any window of the application, not
        // only from the window that holds the menu.
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut) << action->text().toStdString();
        EXPECT_TRUE(other->actions().contains(action));
    }
}

TEST(PlaybackCommandsTest, ItemsSendToTheSelectedOutput)
{
    PlayerModelFixture f;
    PlaybackCommands commands(*f.model);
    f.select(QStringLiteral("kitchen"));
    QSignalSpy libraryRequests(&commands, &PlaybackCommands::libraryRequested);

    // "Pause" is sent as togglePlayPause, and "Volume Up" from the starting level is sent as
    // setVolume 1.
    for (const char* title : {"Previous", "Play", "Pause", "Stop", "Next", "Volume Up"})
        playbackAction(commands, QString::fromLatin1(title))->trigger();
    // Library does not reach the backend. It only emits libraryRequested.
    playbackAction(commands, QStringLiteral("Library"))->trigger();
    TestSupport::runPending();

    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant),
              (QStringList{"kitchen previous", "kitchen play", "kitchen togglePlayPause", "kitchen stop", "kitchen next",
                           "kitchen setVolume 1"}));
    EXPECT_EQ(libraryRequests.count(), 1);
}

TEST(PlaybackCommandsTest, EnableRulesFollowTheModel)
{
    PlayerModelFixture f(QVariantMap{}, BackendCapabilities::remoteOutputs | BackendCapabilities::favorites);
    PlaybackCommands commands(*f.model);
    QAction* seekBack = playbackAction(commands, QStringLiteral("Seek Back 5 Seconds"));
    QAction* saveQueue = playbackAction(commands, QStringLiteral("Save Queue as Playlist\u2026"));
    QAction* favorite = playbackAction(commands, QStringLiteral("Favorite Current Track"));

    // With no remote output playing, seeking and favoriting are off and saving the queue is on.
    EXPECT_FALSE(seekBack->isEnabled());
    EXPECT_TRUE(saveQueue->isEnabled());
    EXPECT_FALSE(favorite->isEnabled());

    // Once kitchen plays an item 200 seconds long at 10 seconds, all three rules flip.
    f.select(QStringLiteral("kitchen"));
    NowPlaying playing = NowPlaying::idle(OutputDevice::ID(QStringLiteral("kitchen")), f.wallNow());
    playing.state = NowPlaying::State::playing;
    playing.duration = 200;
    playing.elapsed = 10;
    f.model->outputs().setNowPlaying(playing);

    EXPECT_TRUE(seekBack->isEnabled());
    EXPECT_FALSE(saveQueue->isEnabled());
    EXPECT_TRUE(favorite->isEnabled());
}

TEST(PlaybackCommandsTest, ShuffleAlwaysTogglesAndShowsTheModelsRule)
{
    PlayerModelFixture f;
    PlaybackCommands commands(*f.model);
    QAction* shuffle = playbackAction(commands, QStringLiteral("Shuffle"));
    QAction* repeat = playbackAction(commands, QStringLiteral("Repeat"));
    ASSERT_TRUE(shuffle->isCheckable());
    ASSERT_TRUE(repeat->isCheckable());
    f.select(QStringLiteral("kitchen"));

    // The fake never reports shuffle back, so the model's rule stays off. Each trigger therefore
    // asks for shuffle on, and the check mark stays cleared.
    shuffle->trigger();
    shuffle->trigger();
    repeat->trigger();
    TestSupport::runPending();

    EXPECT_FALSE(shuffle->isChecked());
    EXPECT_FALSE(repeat->isChecked());
    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant),
              (QStringList{"kitchen setShuffle true", "kitchen setShuffle true", "kitchen setRepeat true"}));

    // On this Mac the check mark follows the local player's shuffle flag.
    f.select(OutputDevice::thisMacID().rawValue);
    f.player->setShuffled(true);
    EXPECT_TRUE(shuffle->isChecked());
}
