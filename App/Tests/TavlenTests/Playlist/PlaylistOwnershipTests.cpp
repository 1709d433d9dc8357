// The player model owns the one playlist window model and talks to it: its hooks, the HTML
// playlist, the shown list following the selected output, and the save-queue prompt.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "PlayerModel/PlaylistModel.h"
#include "Widgets/SaveQueueSheet.h"
#include "Widgets/QtPanelService.h"
#include "SkinKit/Display/PlaylistHTML.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using TavlenTestSupport::PlayerModelFixture;

// One enqueued track must show up in the player model's playlist, and generateHTMLPlaylist must
// write "Tavlen Playlist.html" into the fixture's temporary folder. The file's bytes must equal
// the UTF-8 form of PlaylistHTML::document for that same track.
TEST(PlaylistOwnershipTest, ThePlayerModelsPlaylistShowsItsQueueAndWritesTheHtmlPlaylist)
{
    PlayerModelFixture f;
    AudioCore::Track track;
    track.id = QUuid::createUuid();
    track.title = QStringLiteral("Song");
    track.artist = QStringLiteral("Band");
    track.duration = 90;
    track.source = AudioCore::Track::Source{QStringLiteral("/music/song.flac")};
    f.player->enqueue({track});
    // playlist() returns a reference to the model's own playlist, so the track enqueued on the
    // player must already be listed here without any further step.
    Tavlen::PlaylistModel& playlist = f.model->playlist();
    ASSERT_EQ(playlist.tracks().size(), 1);

    f.model->generateHTMLPlaylist();
    QFile written(QDir(f.temporaryFolder.path()).filePath(QStringLiteral("Tavlen Playlist.html")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The entry text joins artist and title as "Band - Song". The 90 is the track's duration,
    // carried over unchanged.
    EXPECT_EQ(written.readAll(), SkinKit::PlaylistHTML::document(
                                     {SkinKit::PlaylistHTML::Entry{QStringLiteral("Band - Song"), 90}})
                                     .toUtf8());
}

TEST(PlaylistOwnershipTest, ItsHooksAreTheLaunchsAndTheShownListFollowsTheOutput)
{
    PlayerModelFixture f;
    // Positional Track aggregate: a fresh id, title "A", duration 10 and a local source path; the
    // braced fields stay default-constructed.
    f.player->enqueue({AudioCore::Track{QUuid::createUuid(), QStringLiteral("A"), {}, {}, 10, {}, {}, {},
                                        AudioCore::Track::Source{QStringLiteral("/m/a.mp3")}}});
    Tavlen::PlaylistModel& playlist = f.model->playlist();
    // The spy counts every tracksChanged emission from here on, so the later checks only need at
    // least one emission per switch.
    QSignalSpy shown(&playlist, &Tavlen::PlaylistModel::tracksChanged);

    // Emitting the refusal signal directly checks that the playlist's hook is wired to the model's
    // notice.
    Q_EMIT playlist.remoteActionRefused();
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Not for Music Assistant queues"));

    // Selecting the "kitchen" output empties the shown list even though the local player still
    // holds one track.
    f.select(QStringLiteral("kitchen"));
    EXPECT_GE(shown.count(), 1);
    EXPECT_TRUE(playlist.tracks().isEmpty());

    // Going back to "this-mac" shows the local queue again with its one track.
    f.select(QStringLiteral("this-mac"));
    EXPECT_EQ(playlist.tracks().size(), 1);
    // Cleared so the next count measures only the feed change.
    shown.clear();
    f.feedState->setFeed(LibraryBrowser::ThisMacFeed::musicAssistant);
    EXPECT_GE(shown.count(), 1);
    // With the Music Assistant feed selected, the hooks no longer report the local queue as the
    // one playing, even on "this-mac".
    EXPECT_FALSE(playlist.hooks().isPlayingLocalQueue());

    // Sorting a remote queue posts the launch's refusal.
    playlist.setRemote(MusicBackendKit::RemoteQueueSnapshot::empty(MusicBackendKit::OutputDevice::ID("kitchen")));
    // The notice is cleared first, otherwise the notice posted by the direct emit above would
    // satisfy the assertion on its own.
    f.model->setNotice(std::nullopt);
    playlist.sortByTitle();
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Not for Music Assistant queues"));
}

TEST(PlaylistOwnershipTest, TheWindowSizeComesFromThePlayerModelsDefaults)
{
    // The defaults store the window size as a list of two qint64 values. setSteps must write the
    // new steps back in that same shape.
    PlayerModelFixture f({{QStringLiteral("playlistWindowSize"), QVariantList{qint64(2), qint64(1)}}});
    EXPECT_EQ(f.model->playlist().steps(), SkinKit::PlaylistLayout::Steps(2, 1));
    f.model->playlist().setSteps(SkinKit::PlaylistLayout::Steps(3, 1));
    EXPECT_EQ(f.defaults.value(QStringLiteral("playlistWindowSize")), (QVariantList{qint64(3), qint64(1)}));
}

TEST(PlaylistOwnershipTest, ThePanelServiceAsksForAPlaylistNameWithTheSaveQueueSheet)
{
    Tavlen::QtPanelService panels;
    // askPlaylistName returns a task, and TaskProbe lets the test drive it to completion and read
    // its optional result.
    MusicBackendKitTestSupport::TaskProbe<std::optional<QString>> probe(
        panels.askPlaylistName(QStringLiteral("New Playlist")));
    // Lets the event loop show the sheet before the widget scan below looks for it.
    QCoreApplication::processEvents();
    QDialog* sheet = nullptr;
    // Finds the sheet among all application widgets by its fixed objectName, keeping only visible
    // ones; if several match, the last one wins.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible() && widget->objectName() == Tavlen::SaveQueueSheet::objectName())
            sheet = qobject_cast<QDialog*>(widget);
    ASSERT_NE(sheet, nullptr);
    sheet->accept();
    // Accepting without typing must finish the task with the suggested name passed in.
    ASSERT_TRUE(probe.finish());
    EXPECT_EQ(probe.value(), QStringLiteral("New Playlist"));
    // Flushes deferred deletions so any widget queued with deleteLater is destroyed before the
    // test returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
