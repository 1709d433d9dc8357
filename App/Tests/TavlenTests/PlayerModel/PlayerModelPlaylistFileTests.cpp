// Playlist and queue files: loading and saving local playlist files, saving a server queue, and
// moving server playlists to and from M3U files.
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Widgets/PlaylistFormatChooser.h"
#include "Widgets/QtPanelService.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <QFileDialog>

#include <gtest/gtest.h>

using AudioCore::PlaylistFile;
using MusicBackendKit::BackendCapabilities;
using FakeMusicBackendOperation = MusicBackendKitTestSupport::FakeMusicBackend::Operation;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// An empty array stands in for a file that cannot be opened, so a missing file never matches a
// non-empty expectation.
QByteArray playlistFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the local queue with `count` generated tracks, stopped.
void playlistFileQueue(PlayerModelFixture& f, const TestSupport::TemporaryFolder& folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << AudioCoreTestSupport::writeWav(folder.path(), QStringLiteral("t%1.wav").arg(i), {});
    // Import finishes asynchronously, so the helper waits until the queue holds exactly count
    // tracks, then stops playback.
    f.model->importLocalFiles(paths, true);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.player->queue().tracks().size() == count; }));
    f.player->stop();
}

// Yields an empty string when no notice is shown, so callers can compare text without checking the
// optional first.
QString playlistNoticeText(const PlayerModelFixture& f)
{
    return f.model->notice() ? f.model->notice()->text : QString();
}

// A server with playlists, whose queues save and whose playlists move to and from M3U.
BackendCapabilities playlistFileServerCapabilities()
{
    return BackendCapabilities::remoteOutputs | BackendCapabilities::favorites | BackendCapabilities::queueEditing
           | BackendCapabilities::playlists | BackendCapabilities::playlistEditing;
}

// Connects the active library and loads its playlists list.
void playlistFileLoadPlaylists(PlayerModelFixture& f)
{
    // The library must report connected before its playlists are loaded. A non-idle phase
    // afterwards is the baseline that later tests use to tell whether the list was emptied.
    f.model->library()->appeared();
    TestSupport::runPending();
    ASSERT_EQ(f.model->library()->connection().kind, LibraryBrowser::LibraryBrowserModel::Connection::Kind::connected);
    f.model->library()->loadPlaylistsIfNeeded();
    TestSupport::runPending();
    ASSERT_FALSE(f.model->library()->playlists()->phase().isIdle());
}

} // namespace

// The backend here has remote outputs but no playlists. On this Mac, loadList opens a single-file
// panel filtered to local playlist types. With kitchen selected it posts a notice and neither
// opens a panel nor starts picking.
TEST(PlayerModelPlaylistFileTest, LoadListFollowsWhereTheQueueLives)
{
    PlayerModelFixture f(QVariantMap{}, BackendCapabilities::remoteOutputs);

    f.model->loadList();
    ASSERT_EQ(f.panels->openRequests.size(), 1);
    EXPECT_EQ(f.panels->openRequests.at(0).message, QStringLiteral("Choose a playlist"));
    EXPECT_EQ(f.panels->openRequests.at(0).prompt, QStringLiteral("Load"));
    EXPECT_EQ(f.panels->openRequests.at(0).nameFilters, AudioCore::LocalTrackLoader::playlistTypes());
    EXPECT_FALSE(f.panels->openRequests.at(0).allowsMultiple);

    f.select(QStringLiteral("kitchen"));
    f.model->loadList();
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Can't load a playlist"));
    EXPECT_EQ(f.model->notice()->detail, QStringLiteral("This music source has no playlists"));
    EXPECT_FALSE(f.model->isPickingPlaylist());
}

// With the playlists capability and a server output selected, loadList fetches the server's
// playlists once and enters picking mode instead of opening a file panel.
TEST(PlayerModelPlaylistFileTest, LoadListOnAServerQueuePicksServerPlaylists)
{
    PlayerModelFixture f(QVariantMap{}, playlistFileServerCapabilities());
    f.model->library()->appeared();
    TestSupport::runPending();
    f.select(QStringLiteral("kitchen"));
    f.model->loadList();
    TestSupport::runPending();
    EXPECT_EQ(f.musicAssistant->callCount(FakeMusicBackendOperation::playlists), 1);
    EXPECT_TRUE(f.model->isPickingPlaylist());
    EXPECT_TRUE(f.panels->openRequests.isEmpty());
}

// With the selection built from this Mac's ID and kitchen, loading a local list is refused with a
// notice before any panel opens. Once only this Mac is selected, the list's relative line "a.wav"
// resolves next to the playlist to the written track.
TEST(PlayerModelPlaylistFileTest, LoadingAPlaylistFileIsGatedAndReplacesTheQueue)
{
    TestSupport::TemporaryFolder folder;
    const QString track = AudioCoreTestSupport::writeWav(folder.path(), QStringLiteral("a.wav"), {});
    const QString list = folder.write(QStringLiteral("list.m3u"), "a.wav\n");
    PlayerModelFixture f;
    f.model->outputs().setOutputSelection({MusicBackendKit::OutputDevice::thisMacID(),
                                 {MusicBackendKit::OutputDevice::ID(QStringLiteral("kitchen"))}});
    f.model->loadList();
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Switch the output to This Computer to play local files."));
    EXPECT_TRUE(f.panels->openRequests.isEmpty());

    f.model->outputs().setOutputSelection(LibraryBrowser::OutputSelection::thisMac());
    f.model->loadPlaylistFile();
    f.panels->answer(QStringList{list});
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.player->queue().tracks().size() == 1; }));
    EXPECT_EQ(f.player->queue().tracks().at(0).source.filePath, track);
}

// An empty queue gets "Nothing to save" and no panel. The suggested name is m3u8, but the written
// format follows the suffix actually chosen: "x.PLS" gives PLS despite the upper case, and "x.m3u"
// gives M3U. The count in the notice is singular or plural.
TEST(PlayerModelPlaylistFileTest, SavingWritesTheFormatOfTheChosenName)
{
    TestSupport::TemporaryFolder folder;
    PlayerModelFixture f;

    f.model->savePlaylistFile();
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Nothing to save"));
    EXPECT_TRUE(f.panels->saveRequests.isEmpty());

    playlistFileQueue(f, folder, 1);
    f.model->savePlaylistFile();
    ASSERT_EQ(f.panels->saveRequests.size(), 1);
    const Tavlen::PanelRequest request = f.panels->saveRequests.at(0);
    EXPECT_EQ(request.message, QStringLiteral("Save the playlist"));
    EXPECT_EQ(request.prompt, QStringLiteral("Save"));
    EXPECT_EQ(request.suggestedName, QStringLiteral("Playlist.m3u8"));
    EXPECT_TRUE(request.choosesPlaylistFormat);
    const QString pls = folder.filePath(QStringLiteral("x.PLS"));
    f.panels->answer(QStringList{pls});
    TestSupport::runPending();
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Saved 1 track"));
    // The path is passed to serialize as well, so the expected bytes are produced the same way as
    // the written file.
    EXPECT_EQ(playlistFileBytes(pls), PlaylistFile::serialize(f.player->queue().tracks(), PlaylistFile::Format::pls, pls).data);

    playlistFileQueue(f, folder, 2);
    f.model->savePlaylistFile();
    const QString m3u = folder.filePath(QStringLiteral("x.m3u"));
    f.panels->answer(QStringList{m3u});
    TestSupport::runPending();
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Saved 2 tracks"));
    EXPECT_EQ(playlistFileBytes(m3u), PlaylistFile::serialize(f.player->queue().tracks(), PlaylistFile::Format::m3u, m3u).data);
}

// The target's parent folder name is taken by a regular file, so the write fails. The notice then
// names only the file name, carries a non-empty reason, and the blocking file keeps its contents.
TEST(PlayerModelPlaylistFileTest, AFailedWriteNamesTheFileAndTheReason)
{
    TestSupport::TemporaryFolder folder;
    // A folder that cannot be made, whoever runs the test: its name is taken by a file.
    const QString blocker = folder.write(QStringLiteral("taken"), "a file");
    const QString target = blocker + QStringLiteral("/x.m3u8");
    PlayerModelFixture f;
    playlistFileQueue(f, folder, 1);

    f.model->savePlaylistFile();
    f.panels->answer(QStringList{target});
    TestSupport::runPending();

    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Could not save x.m3u8"));
    ASSERT_TRUE(f.model->notice()->detail.has_value());
    EXPECT_FALSE(f.model->notice()->detail->isEmpty());
    EXPECT_EQ(playlistFileBytes(blocker), QByteArray("a file"));
}

// Filters are indexed 0 m3u8, 1 m3u, 2 pls. apply(2) sets pls, while the out-of-range 5 and -1
// leave pls in place. Emitting filterSelected also updates the suffix. formatForSaving maps
// "x.PLS" to PLS regardless of case, and both "x.m3u8" and a bare "x" to M3U.
TEST(PlayerModelPlaylistFileTest, TheFormatChooserSetsTheDefaultSuffix)
{
    QFileDialog dialog;
    Tavlen::PlaylistFormatChooser chooser(&dialog);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"M3U8 playlist (*.m3u8)", "M3U playlist (*.m3u)", "PLS playlist (*.pls)"}));
    EXPECT_EQ(dialog.labelText(QFileDialog::FileType), QStringLiteral("Format:"));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("m3u8"));
    chooser.apply(2);
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("pls"));
    chooser.apply(5);
    chooser.apply(-1);
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("pls"));
    dialog.selectNameFilter(QStringLiteral("M3U playlist (*.m3u)"));
    Q_EMIT dialog.filterSelected(QStringLiteral("M3U playlist (*.m3u)"));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("m3u"));

    EXPECT_EQ(PlaylistFile::formatForSaving(QStringLiteral("/a/x.PLS")), PlaylistFile::Format::pls);
    EXPECT_EQ(PlaylistFile::formatForSaving(QStringLiteral("/a/x.m3u8")), PlaylistFile::Format::m3u);
    EXPECT_EQ(PlaylistFile::formatForSaving(QStringLiteral("/a/x")), PlaylistFile::Format::m3u);
}

// A request that asks for a playlist format gets a dialog with the chooser attached as a child and
// its three name filters.
TEST(PlayerModelPlaylistFileTest, TheSavePanelOfPlaylistFilesCarriesTheChooser)
{
    Tavlen::PanelRequest request;
    request.choosesPlaylistFormat = true;
    std::unique_ptr<QFileDialog> dialog(Tavlen::QtPanelService::makeDialog(request, true));
    EXPECT_NE(dialog->findChild<Tavlen::PlaylistFormatChooser*>(), nullptr);
    EXPECT_EQ(dialog->nameFilters().size(), 3);
}

// saveQueue asks for a name with "New Playlist" as the default. Cancelling (no name) saves nothing
// and posts nothing. While the playlists section is hidden, a save empties the list back to idle
// without refetching, so the call count stays at 1.
TEST(PlayerModelPlaylistFileTest, AServerQueueIsSavedUnderTheNameGiven)
{
    PlayerModelFixture f(QVariantMap{}, playlistFileServerCapabilities());
    playlistFileLoadPlaylists(f);
    f.select(QStringLiteral("kitchen"));

    f.model->saveQueue();
    EXPECT_EQ(f.panels->nameRequests, QStringList{QStringLiteral("New Playlist")});
    f.panels->answerName(std::nullopt);
    TestSupport::runPending();
    EXPECT_EQ(f.model->notice(), std::nullopt);

    f.model->saveQueue();
    f.panels->answerName(QStringLiteral("Mix"));
    TestSupport::runPending();
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Saved queue as \u201CMix\u201D"));
    // The playlists section is not shown: its list is emptied, to load afresh when next needed.
    EXPECT_TRUE(f.model->library()->playlists()->phase().isIdle());
    EXPECT_EQ(f.musicAssistant->callCount(FakeMusicBackendOperation::playlists), 1);
    ASSERT_EQ(f.musicAssistant->callsOf(FakeMusicBackendOperation::saveQueueAsPlaylist).size(), 1);

    // Shown: the section reloads.
    f.model->library()->setSection(LibraryBrowser::LibrarySection::playlists);
    TestSupport::runPending();
    // The baseline is taken after showing the section, since showing it may itself fetch the list.
    const qsizetype shown = f.musicAssistant->callCount(FakeMusicBackendOperation::playlists);
    f.model->saveQueue();
    f.panels->answerName(QStringLiteral("Mix"));
    TestSupport::runPending();
    EXPECT_EQ(f.musicAssistant->callCount(FakeMusicBackendOperation::playlists), shown + 1);
}

// When the backend refuses, the backend error's description becomes the notice's detail, and the
// loaded playlists list is kept rather than emptied.
TEST(PlayerModelPlaylistFileTest, ARefusedSaveShowsTheServersSentence)
{
    PlayerModelFixture f(QVariantMap{}, playlistFileServerCapabilities());
    playlistFileLoadPlaylists(f);
    f.select(QStringLiteral("kitchen"));
    f.musicAssistant->fail(FakeMusicBackendOperation::saveQueueAsPlaylist,
                               MusicBackendKit::MusicBackendError::backend(QStringLiteral("No room.")));

    f.model->saveQueue();
    f.panels->answerName(QStringLiteral("Mix"));
    TestSupport::runPending();
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Couldn't save the queue"));
    EXPECT_EQ(f.model->notice()->detail, MusicBackendKit::MusicBackendError::backend(QStringLiteral("No room.")).description());
    // The playlists list is left as it was.
    EXPECT_FALSE(f.model->library()->playlists()->phase().isIdle());
    EXPECT_EQ(f.musicAssistant->callCount(FakeMusicBackendOperation::playlists), 1);
}

// Without the playlists capability, the save is refused with a notice before any name is asked
// for.
TEST(PlayerModelPlaylistFileTest, AQueueWithoutATargetIsNotSaved)
{
    PlayerModelFixture f(QVariantMap{}, BackendCapabilities::remoteOutputs);
    f.select(QStringLiteral("kitchen"));
    f.model->saveQueue();
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Can't save this queue"));
    EXPECT_EQ(f.model->notice()->detail, QStringLiteral("This music source has no playlists"));
    EXPECT_TRUE(f.panels->nameRequests.isEmpty());
}

// Export writes the #EXTM3U header, then the server track's text verbatim as its line, into a file
// suggested from the playlist name plus .m3u8. Import decodes an invalid UTF-8 byte as U+FFFD
// rather than failing, and hands the decoded text to the backend's import.
TEST(PlayerModelPlaylistFileTest, ExportWritesTheServersTextAndImportReadsInvalidUTF8)
{
    TestSupport::TemporaryFolder folder;
    PlayerModelFixture f(QVariantMap{}, playlistFileServerCapabilities());
    MusicBackendKit::LibraryPlaylist mix;
    mix.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::playlist, QStringLiteral("mix"));
    mix.name = QStringLiteral("Mix");
    MusicBackendKit::LibraryTrack onServer;
    onServer.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::track, QStringLiteral("a"));
    onServer.title = QStringLiteral("/srv/a.mp3");
    f.musicAssistant->library.playlistTracks.insert(mix.id, {onServer});

    f.model->exportLibraryPlaylist(mix);
    TestSupport::runPending();
    ASSERT_EQ(f.panels->saveRequests.size(), 1);
    EXPECT_EQ(f.panels->saveRequests.at(0).suggestedName, QStringLiteral("Mix.m3u8"));
    EXPECT_EQ(f.panels->saveRequests.at(0).prompt, QStringLiteral("Export"));
    const QString exported = folder.filePath(QStringLiteral("Mix.m3u8"));
    f.panels->answer(QStringList{exported});
    TestSupport::runPending();
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Exported \u201CMix\u201D"));
    EXPECT_EQ(playlistFileBytes(exported), QByteArray("#EXTM3U\n/srv/a.mp3\n"));

    const QString source = folder.write(QStringLiteral("in.m3u"), QByteArray("/srv/b\xff.mp3\n"));
    f.model->importLibraryPlaylist();
    ASSERT_EQ(f.panels->openRequests.size(), 1);
    EXPECT_EQ(f.panels->openRequests.at(0).message, QStringLiteral("Choose an M3U playlist to import into Music Assistant"));
    f.panels->answer(QStringList{source});
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return playlistNoticeText(f).startsWith(QStringLiteral("Imported")); }));
    // The fake names every playlist it imports "Imported".
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Imported \u201CImported\u201D"));
    ASSERT_EQ(f.musicAssistant->callsOf(FakeMusicBackendOperation::importPlaylist).size(), 1);
    EXPECT_EQ(f.musicAssistant->callsOf(FakeMusicBackendOperation::importPlaylist).last().arguments,
              QStringList{QStringLiteral("/srv/b\uFFFD.mp3\n")});
}

// Choosing a folder for import yields "Could not read" plus the folder's name, and no import call
// reaches the backend.
TEST(PlayerModelPlaylistFileTest, AnImportFileThatIsNoRegularFileIsNotRead)
{
    TestSupport::TemporaryFolder folder;
    PlayerModelFixture f(QVariantMap{}, playlistFileServerCapabilities());
    f.model->importLibraryPlaylist();
    f.panels->answer(QStringList{folder.path()});
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.model->notice().has_value(); }));
    EXPECT_EQ(playlistNoticeText(f), QStringLiteral("Could not read ") + QFileInfo(folder.path()).fileName());
    EXPECT_EQ(f.musicAssistant->callCount(FakeMusicBackendOperation::importPlaylist), 0);
}
