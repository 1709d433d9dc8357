/*
 * Tests PlaylistsModel, the part of the library browser that creates, renames, deletes, imports,
 * exports and adds to playlists through a backend. It mirrors each change into the browser's
 * playlist list and selection. A change is applied to the list first and undone if the backend
 * fails, but a late failure must not undo a later accepted change or bring back a deleted row.
 * Forbidden answers are remembered per playlist, failures surface as a message, and recent add
 * targets persist as JSON in the defaults store. The fixture loads editable playlists p1 to pN
 * named X1 to XN through a fake whose calls can be held, released or failed per argument.
 */
#include "LibraryBrowser/PlaylistsModel.h"
#include "LibraryBrowserModelFixture.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "TestSupport/LogCapture.h"

#include <QSignalSpy>

using namespace LibraryBrowserModelTesting;
using LibraryBrowser::LibrarySection;
using LibraryBrowser::PlaylistsModel;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PlaylistEditing;
using MusicBackendKit::PlaylistSource;
using MusicBackendKitTestSupport::TaskProbe;

namespace {

// Turns on every editing capability and sets an owner, a count of 4 and a libraryID, so the
// playlist starts from a state no check refuses.
LibraryPlaylist playlistsEditable(const QString& raw, const QString& name)
{
    LibraryPlaylist playlist = browserPlaylist(raw, name);
    playlist.isEditable = true;
    playlist.editing = PlaylistEditing::of({PlaylistEditing::addRemove, PlaylistEditing::reorder,
                                            PlaylistEditing::rename, PlaylistEditing::delete_});
    playlist.owner = QStringLiteral("me");
    playlist.trackCount = 4;
    playlist.libraryID = raw;
    return playlist;
}

class PlaylistsModelFixture : public LibraryBrowserModelFixture {
protected:
    std::shared_ptr<PlaylistsModel> playlists;

    // A connected browser showing the playlists section with p1...p<count> loaded.
    void makeLoaded(qsizetype count = 5)
    {
        make();
        fake->library.playlists.clear();
        for (qsizetype i = 1; i <= count; ++i)
            fake->library.playlists.append(playlistsEditable(QStringLiteral("p%1").arg(i), QStringLiteral("X%1").arg(i)));
        playlists = model->playlistsModel();
        connectModel();
        model->setSection(LibrarySection::playlists);
        TestSupport::runPending();
        ASSERT_EQ(model->playlists()->items().size(), count);
    }

    QStringList names() const
    {
        QStringList result;
        for (const LibraryPlaylist& p : model->playlists()->items())
            result.append(p.id.rawValue + QLatin1Char('=') + p.name);
        return result;
    }

    // Reads the current list row for an id. The id must be listed, because the result of indexOf
    // is dereferenced.
    LibraryPlaylist row(const QString& raw) const
    {
        return model->playlists()->items().at(*model->playlists()->indexOf(browserID(MediaKind::playlist, raw)));
    }

    // Releases this fixture's handle on the playlists model before the base fixture tears down the
    // browser.
    void TearDown() override
    {
        playlists.reset();
        LibraryBrowserModelFixture::TearDown();
    }
};

} // namespace

TEST_F(PlaylistsModelFixture, ChecksRefusalsAndNameSheets)
{
    makeLoaded(2);
    // A built-in source is refused outright, with a fixed explanation.
    LibraryPlaylist builtIn = playlistsEditable("b", "Radio");
    builtIn.source = PlaylistSource::builtIn();
    EXPECT_EQ(playlists->refusal(builtIn), QStringLiteral("Built-in playlists can't be renamed or deleted."));
    // Without the rename capability there is no refusal text, but renaming is still not allowed,
    // and asking opens no name sheet.
    LibraryPlaylist noRename = playlistsEditable("u", "Mine");
    noRename.editing = PlaylistEditing::addRemove;
    EXPECT_EQ(playlists->refusal(noRename), std::nullopt);
    EXPECT_FALSE(playlists->canRename(noRename));
    playlists->askToRename(noRename);
    EXPECT_EQ(playlists->nameSheet(), std::nullopt);
    // Export needs a libraryID. Without one it returns nothing and never calls the backend.
    LibraryPlaylist noLibraryID = row("p1");
    noLibraryID.libraryID.reset();
    EXPECT_EQ(TestSupport::runTask(playlists->exportM3U(noLibraryID)), std::nullopt);
    EXPECT_EQ(fake->callCount(BrowserOp::exportPlaylist), 0);

    // Create and rename sheets differ in id, title, initial name and confirm button. The rename id
    // carries the playlist's raw id.
    const auto create = PlaylistsModel::NameSheet::create({});
    EXPECT_EQ(create.id(), QStringLiteral("create"));
    EXPECT_EQ(create.title(), QStringLiteral("New Playlist"));
    EXPECT_EQ(create.initialName(), QStringLiteral("New Playlist"));
    EXPECT_EQ(create.confirmTitle(), QStringLiteral("Create"));
    const auto rename = PlaylistsModel::NameSheet::rename(playlistsEditable("7", "Mix"));
    EXPECT_EQ(rename.id(), QStringLiteral("rename:7"));
    EXPECT_EQ(rename.title(), QStringLiteral("Rename Playlist"));
    EXPECT_EQ(rename.initialName(), QStringLiteral("Mix"));
    EXPECT_EQ(rename.confirmTitle(), QStringLiteral("Rename"));
    // Asking opens the matching sheet or records the pending delete, holding the list's current
    // row.
    playlists->askToRename(row("p1"));
    EXPECT_EQ(playlists->nameSheet(), PlaylistsModel::NameSheet::rename(row("p1")));
    playlists->askToDelete(row("p2"));
    EXPECT_EQ(playlists->pendingDelete(), row("p2"));
}

TEST_F(PlaylistsModelFixture, AForbiddenEditRecordsARefusalForThatPlaylistOnly)
{
    makeLoaded(2);
    // Unsupported and unreachable errors fail the rename and set a message, but record no refusal.
    fake->fail(BrowserOp::renamePlaylist, MusicBackendError::unsupported(MusicBackendKit::BackendCapabilities::playlistEditing));
    EXPECT_FALSE(TestSupport::runTask(playlists->rename(row("p2"), "New")));
    fake->fail(BrowserOp::renamePlaylist, MusicBackendError::unreachable("Down"));
    EXPECT_FALSE(TestSupport::runTask(playlists->rename(row("p2"), "New")));
    EXPECT_TRUE(playlists->refusals().isEmpty());
    EXPECT_EQ(playlists->message(), QStringLiteral("Down"));

    // Only a forbidden answer records a refusal, using the server's text. It blocks both rename
    // and delete, and only for p1.
    fake->fail(BrowserOp::renamePlaylist, MusicBackendError::forbidden("Not yours."));
    EXPECT_FALSE(TestSupport::runTask(playlists->rename(row("p1"), "New")));
    EXPECT_FALSE(playlists->canRename(row("p1")));
    EXPECT_FALSE(playlists->canDelete(row("p1")));
    EXPECT_EQ(playlists->refusal(row("p1")), QStringLiteral("Not yours."));
    EXPECT_EQ(playlists->message(), QStringLiteral("Not yours."));
    EXPECT_TRUE(playlists->canRename(row("p2")));
    EXPECT_TRUE(playlists->canDelete(row("p2")));
}

TEST_F(PlaylistsModelFixture, RenameTrimsRefusesBlankAndRollsBackEveryField)
{
    makeLoaded(2);
    // An earlier failure's message is set first, to show that a successful rename and a blank one
    // leave it untouched.
    playlists->dismissMessage();
    fake->fail(BrowserOp::renamePlaylist, MusicBackendError::backend("Earlier"));
    TestSupport::runTask(playlists->rename(row("p2"), "Z"));
    ASSERT_EQ(playlists->message(), QStringLiteral("Earlier"));

    // Names are trimmed, so " X1\n" becomes "X1". A name that is blank after trimming is refused
    // without any backend call, which is why the call count stays at one.
    EXPECT_TRUE(TestSupport::runTask(playlists->rename(row("p1"), " X1\n")));
    EXPECT_FALSE(TestSupport::runTask(playlists->rename(row("p1"), " \n\t")));
    EXPECT_EQ(fake->callCount(BrowserOp::renamePlaylist), 1);
    EXPECT_EQ(playlists->message(), QStringLiteral("Earlier"));

    // The list row differs from the record passed in; the rollback restores the list's row.
    LibraryPlaylist listed = row("p1");
    // The list row and the selection now carry a count of 9, while the record passed to rename
    // carries 1.
    listed.trackCount = 9;
    model->playlists()->replace(listed);
    model->select(listed);
    LibraryPlaylist stale = listed;
    stale.trackCount = 1;
    fake->hold(BrowserOp::renamePlaylist);
    // The rename applies at once to the list row and the selection, keeping the list's count of 9.
    // It clears the message and sends the trimmed name.
    TaskProbe<bool> renaming(playlists->rename(stale, "  Renamed "));
    EXPECT_EQ(row("p1").name, QStringLiteral("Renamed"));
    EXPECT_EQ(row("p1").trackCount, 9);
    EXPECT_EQ(model->selectedPlaylist()->name, QStringLiteral("Renamed"));
    EXPECT_EQ(playlists->message(), std::nullopt);
    EXPECT_EQ(fake->callsOf(BrowserOp::renamePlaylist).last().arguments, QStringList({"playlist:p1", "Renamed"}));
    fake->fail(BrowserOp::renamePlaylist, MusicBackendError::forbidden("Not yours."));
    fake->release(BrowserOp::renamePlaylist);
    TestSupport::runPending();
    ASSERT_TRUE(renaming.isDone());
    EXPECT_FALSE(renaming.value());
    // The rollback restores the list's row exactly as it was before the rename, count 9 included,
    // and the selection with it.
    EXPECT_EQ(row("p1"), listed);
    EXPECT_EQ(model->selectedPlaylist(), listed);
}

namespace {

// firstFails and secondFails say whether the renames to Y and to Z fail. firstEndsFirst says
// whether Y's answer arrives before Z's. shown is the name expected at the end.
struct RenameOrderCase {
    const char* id;
    bool firstFails;
    bool secondFails;
    bool firstEndsFirst;
    const char* shown;
};

class PlaylistsRenameOrderTests : public PlaylistsModelFixture,
                                  public testing::WithParamInterface<RenameOrderCase> {};

} // namespace

TEST_P(PlaylistsRenameOrderTests, AFailureNeverRollsBackOverAnAcceptedLaterRename)
{
    // Both renames of p1 are held separately by their name argument, so they can be released in
    // either order.
    const RenameOrderCase c = GetParam();
    makeLoaded(2);
    model->select(row("p1"));
    const LibraryPlaylist x = row("p1");
    fake->hold(BrowserOp::renamePlaylist, "Y");
    fake->hold(BrowserOp::renamePlaylist, "Z");
    TaskProbe<bool> first(playlists->rename(x, "Y"));
    TaskProbe<bool> second(playlists->rename(row("p1"), "Z"));
    // The later rename is shown at once, before either answer arrives.
    EXPECT_EQ(row("p1").name, QStringLiteral("Z"));
    if (c.firstFails)
        fake->fail(BrowserOp::renamePlaylist, MusicBackendError::backend("First failed"), BrowserTimes::once, "Y");
    if (c.secondFails)
        fake->fail(BrowserOp::renamePlaylist, MusicBackendError::backend("Second failed"), BrowserTimes::once, "Z");
    fake->release(BrowserOp::renamePlaylist, c.firstEndsFirst ? "Y" : "Z");
    TestSupport::runPending();
    fake->release(BrowserOp::renamePlaylist, c.firstEndsFirst ? "Z" : "Y");
    TestSupport::runPending();
    ASSERT_TRUE(first.isDone() && second.isDone());
    EXPECT_EQ(first.value(), !c.firstFails);
    EXPECT_EQ(second.value(), !c.secondFails);

    // The shown name is the newest rename that did not fail, or the original X1 when both failed.
    // Every case leaves a message set.
    LibraryPlaylist expected = x;
    expected.name = QString::fromLatin1(c.shown);
    EXPECT_EQ(row("p1"), expected);
    EXPECT_EQ(model->selectedPlaylist(), expected);
    EXPECT_TRUE(playlists->message().has_value());
}

// For example, Y failing after Z was accepted keeps Z, while Z failing with Y accepted falls back
// to Y in either arrival order.
INSTANTIATE_TEST_SUITE_P(
    Orders, PlaylistsRenameOrderTests,
    testing::Values(RenameOrderCase{"laterAcceptedThenEarlierFails", true, false, false, "Z"},
                    RenameOrderCase{"bothFailEarlierFirst", true, true, true, "X1"},
                    RenameOrderCase{"bothFailLaterFirst", true, true, false, "X1"},
                    RenameOrderCase{"earlierAcceptedThenLaterFails", false, true, true, "Y"},
                    RenameOrderCase{"laterFailsThenEarlierAccepted", false, true, false, "Y"}),
    [](const testing::TestParamInfo<RenameOrderCase>& info) { return std::string(info.param.id); });

TEST_F(PlaylistsModelFixture, ARenameFailingAfterALaterDeleteSucceededReinsertsNothing)
{
    makeLoaded(3);
    // The rename of p2 is held while a delete of the same playlist succeeds.
    fake->hold(BrowserOp::renamePlaylist);
    TaskProbe<bool> renaming(playlists->rename(row("p2"), "Y"));
    EXPECT_TRUE(TestSupport::runTask(playlists->deletePlaylist(row("p2"))));
    fake->fail(BrowserOp::renamePlaylist, MusicBackendError::backend("Failed"));
    fake->release(BrowserOp::renamePlaylist);
    TestSupport::runPending();
    ASSERT_TRUE(renaming.isDone());
    // The rename's rollback does not put p2 back into the list, but its failure message is still
    // shown.
    EXPECT_EQ(names(), QStringList({"p1=X1", "p3=X3"}));
    EXPECT_EQ(playlists->message(), QStringLiteral("Failed"));
}

TEST_F(PlaylistsModelFixture, AFailedDeletePutsTheRowBackWhereItWas)
{
    makeLoaded(5);
    const LibraryPlaylist third = row("p3");
    // A failed delete puts p3 back at its old index 2.
    fake->fail(BrowserOp::deletePlaylist, MusicBackendError::backend("No"));
    EXPECT_FALSE(TestSupport::runTask(playlists->deletePlaylist(third)));
    EXPECT_EQ(names(), QStringList({"p1=X1", "p2=X2", "p3=X3", "p4=X4", "p5=X5"}));

    // The list shrank meanwhile: the row goes to the end.
    fake->hold(BrowserOp::deletePlaylist);
    TaskProbe<bool> deleting(playlists->deletePlaylist(third));
    for (const QString raw : {"p1", "p2", "p4"})
        model->playlists()->remove(browserID(MediaKind::playlist, raw));
    fake->fail(BrowserOp::deletePlaylist, MusicBackendError::backend("No"));
    fake->release(BrowserOp::deletePlaylist);
    TestSupport::runPending();
    // Only p5 remains, so index 2 is past the end and p3 is appended after it.
    EXPECT_EQ(names(), QStringList({"p5=X5", "p3=X3"}));

    // The id came back meanwhile: no second row.
    fake->hold(BrowserOp::deletePlaylist);
    TaskProbe<bool> again(playlists->deletePlaylist(third));
    // p3 is inserted at index 0 before the held delete fails.
    model->playlists()->insert(third, 0);
    fake->fail(BrowserOp::deletePlaylist, MusicBackendError::backend("No"));
    fake->release(BrowserOp::deletePlaylist);
    TestSupport::runPending();
    EXPECT_EQ(names(), QStringList({"p3=X3", "p5=X5"}));

    // Not in the list: nothing removed, nothing inserted.
    fake->fail(BrowserOp::deletePlaylist, MusicBackendError::backend("No"));
    // p9 was never listed.
    EXPECT_FALSE(TestSupport::runTask(playlists->deletePlaylist(playlistsEditable("p9", "Elsewhere"))));
    EXPECT_EQ(names(), QStringList({"p3=X3", "p5=X5"}));
}

TEST_F(PlaylistsModelFixture, AFailedDeleteReselectsOnlyWhenNothingElseWasChosen)
{
    makeLoaded(3);
    const LibraryPlaylist second = row("p2");
    // Each pass selects p2 and holds a delete of it, which deselects at once. It then runs the
    // interfering step, and the delete fails.
    const auto failDeleteWhile = [&](const std::function<void()>& meanwhile) {
        model->select(second);
        fake->hold(BrowserOp::deletePlaylist);
        TaskProbe<bool> deleting(playlists->deletePlaylist(second));
        EXPECT_EQ(model->selectedPlaylist(), std::nullopt) << "deselected at once";
        meanwhile();
        fake->fail(BrowserOp::deletePlaylist, MusicBackendError::backend("No"));
        fake->release(BrowserOp::deletePlaylist);
        TestSupport::runPending();
    };
    // With nothing chosen meanwhile, the failed delete reselects p2.
    failDeleteWhile([] {});
    EXPECT_EQ(model->selectedPlaylist(), second);

    // A selection made meanwhile wins over the reselection.
    failDeleteWhile([&] { model->select(row("p3")); });
    EXPECT_EQ(model->selectedPlaylist()->id, row("p3").id);

    model->setSelectedPlaylist(std::nullopt);
    // A switch of section also counts as a choice, so nothing is reselected.
    failDeleteWhile([&] { model->setSection(LibrarySection::artists); });
    EXPECT_EQ(model->selectedPlaylist(), std::nullopt);
}

TEST_F(PlaylistsModelFixture, CreateAndImportShowTheNewPlaylist)
{
    makeLoaded(2);
    TestSupport::LogCapture log;
    // Creating trims the name, puts the new playlist first in the list and selects it.
    const auto created = TestSupport::runTask(playlists->create(QStringLiteral(" Fresh \n")));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, QStringLiteral("Fresh"));
    EXPECT_EQ(model->playlists()->items().first(), *created);
    EXPECT_EQ(model->selectedPlaylist(), *created);
    // With an empty item list, create still makes the playlist, as the log below shows, but
    // returns no summary text.
    EXPECT_EQ(TestSupport::runTask(playlists->create(QStringLiteral("Empty"), {})), std::nullopt);

    const QString m3u = QStringLiteral("#EXTM3U\n#EXTINF:-1,$(rm -rf ~)\n../../etc/passwd\n");
    // The import text is sent to the backend unchanged, whatever its lines contain, and the
    // imported playlist is listed first and selected.
    const auto imported = TestSupport::runTask(playlists->importM3U(m3u));
    ASSERT_TRUE(imported);
    EXPECT_EQ(fake->callsOf(BrowserOp::importPlaylist).last().arguments, QStringList{m3u});
    EXPECT_EQ(model->playlists()->items().first(), *imported);
    EXPECT_EQ(model->selectedPlaylist(), *imported);
    fake->library.playlistTracks[row("p1").id] = {browserTrack("t1", "One\r\n#EXTINF")};
    // Export writes the header line and then each track's title followed by a newline.
    EXPECT_EQ(TestSupport::runTask(playlists->exportM3U(row("p1"))), QStringLiteral("#EXTM3U\nOne\r\n#EXTINF\n"));

    const QList<MediaID> items = {browserID(MediaKind::track, "t1"), browserID(MediaKind::album, "b1"),
                                  browserID(MediaKind::track, "t2")};
    // Creating with items also adds them and returns a summary counted per kind: one album and two
    // tracks.
    EXPECT_EQ(TestSupport::runTask(playlists->create(QStringLiteral("Filled"), items)),
              QStringLiteral("Added 1 album and 2 tracks to Filled"));
    // A failed add returns the add's error. A failed creation returns its error and also sets the
    // model message.
    fake->fail(BrowserOp::add, MusicBackendError::backend("Full"));
    EXPECT_EQ(TestSupport::runTask(playlists->create(QStringLiteral("Fails"), items)), QStringLiteral("Full"));
    fake->fail(BrowserOp::createPlaylist, MusicBackendError::backend("Refused"));
    EXPECT_EQ(TestSupport::runTask(playlists->create(QStringLiteral("No"), items)), QStringLiteral("Refused"));
    EXPECT_EQ(playlists->message(), QStringLiteral("Refused"));
    EXPECT_EQ(TestSupport::runTask(playlists->create(QStringLiteral("  "), items)), QStringLiteral("Refused"))
        << "a blank name returns the current message";

    // Keeps only the lines logged under the playlists category, with the prefix removed. The two
    // failures log once each, and the blank name logs nothing.
    QStringList lines;
    for (const QString& line : log.lines())
        if (line.startsWith(QStringLiteral("co.quorbel.tavlen.Playlists:")))
            lines.append(line.mid(QStringLiteral("co.quorbel.tavlen.Playlists: ").size()));
    EXPECT_EQ(lines, QStringList({"created a playlist", "created a playlist", "imported a playlist",
                                  "exported a playlist", "created a playlist", "added 3 item(s) to a playlist", "created a playlist",
                                  "playlist edit failed", "playlist edit failed"}));
}

TEST_F(PlaylistsModelFixture, CreatingWhileTheListLoadsSelectsWithoutInserting)
{
    makeLoaded(2);
    // Holding the list load leaves the list empty while a reload is running.
    fake->hold(BrowserOp::playlists);
    model->playlists()->reload();
    const auto created = TestSupport::runTask(playlists->create(QStringLiteral("Fresh")));
    ASSERT_TRUE(created);
    // The new playlist is selected but not inserted into the list while it loads. The load is
    // released afterwards so it finishes before teardown.
    EXPECT_TRUE(model->playlists()->items().isEmpty());
    EXPECT_EQ(model->selectedPlaylist(), *created);
    fake->release(BrowserOp::playlists);
    TestSupport::runPending();
}

TEST_F(PlaylistsModelFixture, RecentTargetsAreStoredAsCompactJsonNewestFirst)
{
    makeLoaded(5);
    // Five stored targets, p1 to p5 in stored order.
    const QByteArray five = R"([{"kind":"playlist","rawValue":"p1"},{"kind":"playlist","rawValue":"p2"},)"
                            R"({"kind":"playlist","rawValue":"p3"},{"kind":"playlist","rawValue":"p4"},)"
                            R"({"kind":"playlist","rawValue":"p5"}])";
    defaults.set(PlaylistsModel::recentTargetsKey(), five);
    // A new model reads the stored targets when it is constructed.
    auto reread = std::make_shared<PlaylistsModel>(fake, model->playlists(), defaults);
    EXPECT_EQ(reread->recentTargets().size(), 5);
    // Only three recent targets lead the menu, p1 to p3. The sorted rest follows, which here
    // starts with p4.
    EXPECT_EQ(reread->addEntries(std::nullopt).mid(0, 4),
              (QList<LibraryBrowser::AddToPlaylistMenu::Entry>{
                  LibraryBrowser::AddToPlaylistMenu::Entry::playlist(row("p1")),
                  LibraryBrowser::AddToPlaylistMenu::Entry::playlist(row("p2")),
                  LibraryBrowser::AddToPlaylistMenu::Entry::playlist(row("p3")),
                  LibraryBrowser::AddToPlaylistMenu::Entry::playlist(row("p4"))}))
        << "three recent first, then the sorted rest";

    // The summary uses the playlist's name, X2, not its id.
    EXPECT_EQ(TestSupport::runTask(reread->add({browserID(MediaKind::track, "t1")}, row("p2"))),
              QStringLiteral("Added 1 track to X2"));
    EXPECT_EQ(fake->callsOf(BrowserOp::add).last().arguments, QStringList({"playlist:p2", "track:t1"}));
    // A successful add moves p2 to the front and cuts the list to three. The store is rewritten as
    // compact JSON in that same order.
    EXPECT_EQ(reread->recentTargets(), QList<MediaID>({row("p2").id, row("p1").id, row("p3").id}));
    EXPECT_EQ(defaults.dataValue(PlaylistsModel::recentTargetsKey()).value(),
              QByteArray(R"([{"kind":"playlist","rawValue":"p2"},{"kind":"playlist","rawValue":"p1"},)"
                         R"({"kind":"playlist","rawValue":"p3"}])"));

    // A failed add returns and shows the error, and leaves the recent order untouched.
    fake->fail(BrowserOp::add, MusicBackendError::backend("Full"));
    EXPECT_EQ(TestSupport::runTask(reread->add({}, row("p5"))), QStringLiteral("Full"));
    EXPECT_EQ(reread->message(), QStringLiteral("Full"));
    EXPECT_EQ(reread->recentTargets().first(), row("p2").id);
}

TEST_F(PlaylistsModelFixture, UnreadableRecentTargetsLeaveTheListEmptyAndTheStoreAlone)
{
    makeLoaded(2);
    struct StoredRecentCase {
        const char* id;
        QVariant stored;
    };
    // Each value is unusable: a string rather than bytes, a number, broken JSON, an object, an
    // array of strings, an entry missing rawValue, or one unknown kind among good entries. Any of
    // them yields no recents, no message, and a stored value left exactly as it was.
    const StoredRecentCase cases[] = {
        {"string", QStringLiteral("[]")},
        {"number", 7},
        {"not json", QByteArray("[{")},
        {"not an array", QByteArray(R"({"kind":"playlist","rawValue":"p1"})")},
        {"not objects", QByteArray(R"(["playlist:p1"])")},
        {"missing member", QByteArray(R"([{"kind":"playlist"}])")},
        {"unknown kind", QByteArray(R"([{"kind":"playlist","rawValue":"p1"},{"kind":"playlists","rawValue":"p2"}])")},
    };
    for (const StoredRecentCase& c : cases) {
        defaults.set(PlaylistsModel::recentTargetsKey(), c.stored);
        const auto reading = std::make_shared<PlaylistsModel>(fake, model->playlists(), defaults);
        EXPECT_TRUE(reading->recentTargets().isEmpty()) << c.id;
        EXPECT_EQ(reading->message(), std::nullopt) << c.id;
        EXPECT_EQ(defaults.value(PlaylistsModel::recentTargetsKey()), c.stored) << c.id;
    }
    // The first successful add replaces the unusable stored value with just that target.
    const auto reading = std::make_shared<PlaylistsModel>(fake, model->playlists(), defaults);
    TestSupport::runTask(reading->add({}, row("p1")));
    EXPECT_EQ(defaults.dataValue(PlaylistsModel::recentTargetsKey()).value(),
              QByteArray(R"([{"kind":"playlist","rawValue":"p1"}])"));
}

TEST_F(PlaylistsModelFixture, AnOperationOutlivingTheBrowserStillEditsItsList)
{
    makeLoaded(2);
    // The test keeps its own handle on the list so the list outlives the browser model.
    const auto list = model->playlists();
    fake->hold(BrowserOp::renamePlaylist);
    TaskProbe<bool> renaming(playlists->rename(row("p1"), "Y"));
    // Both model handles are dropped and deferred deletes are flushed, so the browser objects are
    // really gone before the rename answers.
    playlists.reset();
    model->disappeared();
    model.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fake->fail(BrowserOp::renamePlaylist, MusicBackendError::backend("No"));
    fake->release(BrowserOp::renamePlaylist);
    TestSupport::runPending();
    ASSERT_TRUE(renaming.isDone());
    EXPECT_FALSE(renaming.value());
    // The failed rename still rolls back the kept list to X1.
    EXPECT_EQ(list->items().first().name, QStringLiteral("X1"));
}
