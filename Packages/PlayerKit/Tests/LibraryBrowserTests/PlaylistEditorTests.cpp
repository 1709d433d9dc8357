/*
 * Tests PlaylistEditor and the PlaylistPositions helpers it uses. The editor shows a playlist's
 * rows, applies removals and moves to them at once, sends the matching server positions to the
 * backend, and then reads the playlist again. The fixture wires the editor to a fake backend and a
 * manual clock, with a 2000 ms wait before the re-read. It also records each row list the editor
 * reports through onRows. The fake's calls can be held, released or failed, and
 * TestSupport::runPending drains queued work. Tests can therefore stop an edit while it is in
 * flight, check the optimistic state, and then decide how the server answers.
 */
#include "LibraryBrowser/PlaylistEditor.h"
#include "LibraryBrowser/PlaylistPositions.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "Support/ManualClock.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using LibraryBrowser::PlaylistEditor;
using LibraryBrowser::PlaylistPositions;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PlaylistEditing;
using MusicBackendKitTestSupport::FakeMusicBackend;
using EditorOp = FakeMusicBackend::Operation;

namespace {

using namespace std::chrono_literals;

// Builds a track whose id and title are both raw. Leaving the position out models a row that has
// no server playlist position.
LibraryTrack editorTrack(const QString& raw, std::optional<qint64> position = std::nullopt)
{
    LibraryTrack track;
    track.id = MediaID(MediaKind::track, raw);
    track.title = raw;
    track.playlistPosition = position;
    return track;
}

MediaID editorID(const QString& raw)
{
    return MediaID(MediaKind::track, raw);
}

// By default the playlist allows both adding/removing and reordering. A test removes a capability
// by passing a narrower set, as playlist 9 does below.
LibraryPlaylist editorPlaylist(const QString& raw, PlaylistEditing editing = PlaylistEditing::of(
                                                      {PlaylistEditing::addRemove, PlaylistEditing::reorder}))
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, raw);
    playlist.name = raw;
    playlist.editing = editing;
    return playlist;
}

// Renders each row as id@position, with "-" for a missing position, so row lists compare as
// strings. For example, a at 1 followed by b with no position gives "a@1", "b@-".
QStringList editorRows(const QList<LibraryTrack>& rows)
{
    QStringList result;
    for (const LibraryTrack& row : rows)
        result.append(row.id.rawValue + QLatin1Char('@')
                      + (row.playlistPosition ? QString::number(*row.playlistPosition) : QStringLiteral("-")));
    return result;
}

class PlaylistEditorTests : public testing::Test {
protected:
    Support::ManualClock clock;
    std::shared_ptr<FakeMusicBackend> fake =
        std::make_shared<FakeMusicBackend>("fake", "Fake", BackendCapabilities::playlistEditing);
    // The clock is injected so tests control time. The 2000 ms is the wait before re-reading after
    // a removal, and the first removal test checks exactly that boundary.
    std::shared_ptr<PlaylistEditor> editor = std::make_shared<PlaylistEditor>(fake, 2000ms, clock);
    QList<QList<LibraryTrack>> told;
    const LibraryPlaylist seven = editorPlaylist("7");

    PlaylistEditorTests()
    {
        // Keeps every row list the editor pushes, in order, so tests can count notifications and
        // compare the last one with rows().
        editor->onRows = [this](const QList<LibraryTrack>& rows) { told.append(rows); };
    }

    // Opens playlist 7 with the given rows, which the source also serves.
    void openSeven(QList<LibraryTrack> rows)
    {
        // The fake serves the same rows that are opened, so a re-read returns them unchanged
        // unless a test edits playlistTracks first.
        fake->library.playlistTracks[seven.id] = rows;
        editor->open(seven, rows);
    }

    QList<QStringList> argumentsOf(EditorOp op) const
    {
        QList<QStringList> result;
        for (const auto& call : fake->callsOf(op))
            result.append(call.arguments);
        return result;
    }

    // Drops the editor first and then drains queued tasks, so held or delayed work finishes while
    // the fake and clock, which are members destroyed after TearDown, still exist.
    void TearDown() override
    {
        editor.reset();
        TestSupport::runPending();
    }
};

} // namespace

TEST(PlaylistPositionsTests, PositionsAndRowLists)
{
    // positions returns the server positions of every row holding a given id, highest first: "a"
    // sits at 3 and 9, giving {9, 3}. An empty id set gives an empty list.
    const QList<LibraryTrack> numbered = {editorTrack("a", 3), editorTrack("b", 7), editorTrack("a", 9)};
    EXPECT_EQ(PlaylistPositions::positions({editorID("a")}, numbered), QList<qint64>({9, 3}));
    EXPECT_TRUE(PlaylistPositions::positions({}, numbered).isEmpty());
    // Rows without positions fall back to their 1-based index: a is 1 and b is 2, so {a, b} yields
    // {2, 1}.
    const QList<LibraryTrack> bare = {editorTrack("a"), editorTrack("b"), editorTrack("c")};
    EXPECT_EQ(PlaylistPositions::positions({editorID("a"), editorID("b")}, bare), QList<qint64>({2, 1}));
    // renumber drops the rows at the given server positions and numbers the remaining rows from 1.
    // Dropping position 7 (b) leaves a@1, a@2.
    EXPECT_EQ(editorRows(PlaylistPositions::renumber(numbered, {7})), QStringList({"a@1", "a@2"}));
    // Moving index 0 to index 2 gives b, c, a, renumbered from 1. A destination of -1 puts c at
    // the front.
    EXPECT_EQ(editorRows(PlaylistPositions::moving(bare, 0, 2)), QStringList({"b@1", "c@2", "a@3"}));
    EXPECT_EQ(editorRows(PlaylistPositions::moving(bare, 2, -1)), QStringList({"c@1", "a@2", "b@3"}));

    struct FinalIndexCase {
        qsizetype from, destination, expected;
    };
    // finalIndex turns a drop destination, counted before the row is taken out, into the index
    // where the row ends up. Going down from 3 to 7 ends at 6, because removing row 3 shifts later
    // rows up by one. Going up from 5 to 2 ends at 2. Dropping 4 just below itself at 5 leaves it
    // at 4.
    for (const FinalIndexCase c : {FinalIndexCase{3, 7, 6}, FinalIndexCase{5, 2, 2}, FinalIndexCase{4, 5, 4}})
        EXPECT_EQ(PlaylistPositions::finalIndex(c.from, c.destination), c.expected) << c.from << "->" << c.destination;
}

TEST_F(PlaylistEditorTests, RemovingATrackListedTwiceSendsBothPositionsHighestFirst)
{
    TestSupport::LogCapture log;
    // "dup" sits at server positions 2 and 5, so one id removal covers two rows.
    openSeven({editorTrack("a", 1), editorTrack("dup", 2), editorTrack("c", 3), editorTrack("d", 4),
               editorTrack("dup", 5)});
    // Holding remove keeps the edit in flight, so the optimistic rows and the pending state can be
    // inspected before the server answers.
    fake->hold(EditorOp::remove);
    EXPECT_TRUE(editor->remove(QSet<MediaID>{editorID("dup")}));
    // removing(2) counts rows, not ids. While the edit runs, further removals are blocked.
    EXPECT_EQ(editor->pending(), PlaylistEditor::PendingEdit::removing(2));
    EXPECT_EQ(editor->pending()->text(), QStringLiteral("Removing 2 tracks\u2026"));
    EXPECT_FALSE(editor->canRemove());
    // Both copies are already gone locally and the rest are renumbered 1 to 3. Exactly one row
    // notification was sent.
    EXPECT_EQ(editorRows(editor->rows()), QStringList({"a@1", "c@2", "d@3"}));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.last(), editor->rows());
    // The call carries the playlist id followed by the positions, highest first: 5, then 2.
    EXPECT_EQ(argumentsOf(EditorOp::remove), QList<QStringList>({{"playlist:7", "5", "2"}}));

    // After the release the pending edit clears and a log line records the count. The re-read
    // waits the full delay: no read at 1999 ms, and one at 2000 ms.
    fake->release(EditorOp::remove);
    TestSupport::runPending();
    EXPECT_EQ(editor->pending(), std::nullopt);
    EXPECT_TRUE(log.contains("co.quorbel.tavlen.PlaylistEditor: removed 2 track(s) from a playlist"));
    clock.advance(1999ms);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(EditorOp::tracksOfPlaylist), 0);
    clock.advance(1ms);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(EditorOp::tracksOfPlaylist), 1);
}

TEST_F(PlaylistEditorTests, RemovalsOfRowsWithoutPositionsAndOfGivenRows)
{
    openSeven({editorTrack("a"), editorTrack("b"), editorTrack("a")});
    // An id that is not in the playlist removes nothing and reports false.
    EXPECT_FALSE(editor->remove(QSet<MediaID>{editorID("zzz")}));
    // Each pair must name a 0-based index holding that id. Index 1 holds b, and 3 and -1 are out
    // of range, so nothing is removed and no rows are reported.
    EXPECT_FALSE(editor->remove(QList<PlaylistEditor::IndexedID>{{1, editorID("a")}, {3, editorID("a")}, {-1, editorID("a")}}));
    EXPECT_EQ(editor->pending(), std::nullopt);
    EXPECT_TRUE(told.isEmpty());

    fake->hold(EditorOp::remove);
    // Index 2 holds the second "a", so only that copy goes. The remaining positionless rows are
    // renumbered 1 and 2.
    EXPECT_TRUE(editor->remove(QList<PlaylistEditor::IndexedID>{{2, editorID("a")}}));
    EXPECT_EQ(editor->pending(), PlaylistEditor::PendingEdit::removing(1));
    EXPECT_EQ(PlaylistEditor::PendingEdit::removing(1).text(), QStringLiteral("Removing 1 track\u2026"));
    EXPECT_EQ(editorRows(editor->rows()), QStringList({"a@1", "b@2"}));
    fake->release(EditorOp::remove);
    TestSupport::runPending();

    openSeven({editorTrack("a"), editorTrack("b"), editorTrack("c")});
    // Removing a and b from positionless rows sends their 1-based indices, highest first, as "2",
    // "1". The earlier "3" comes from the indexed removal above.
    EXPECT_TRUE(editor->remove(QSet<MediaID>{editorID("a"), editorID("b")}));
    TestSupport::runPending();
    EXPECT_EQ(argumentsOf(EditorOp::remove), QList<QStringList>({{"playlist:7", "3"}, {"playlist:7", "2", "1"}}));
}

TEST_F(PlaylistEditorTests, ALibraryChangeCancelsTheWaitAndReadsAtOnce)
{
    openSeven({editorTrack("a", 1), editorTrack("b", 2)});
    // After the removal completes, the re-read waits on the clock.
    editor->remove(QSet<MediaID>{editorID("a")});
    TestSupport::runPending();
    clock.advance(1s);
    fake->library.playlistTracks[seven.id] = {editorTrack("b", 1), editorTrack("new", 2)};
    // A change to the open playlist reads at once, takes the served rows, reports them, and
    // cancels the waiting re-read.
    editor->reloadIfOpen(seven.id);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(EditorOp::tracksOfPlaylist), 1);
    EXPECT_EQ(editorRows(editor->rows()), QStringList({"b@1", "new@2"}));
    EXPECT_EQ(told.last(), editor->rows());
    // Five more seconds is well past the original 2000 ms, yet no second read happens.
    clock.advance(5s);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(EditorOp::tracksOfPlaylist), 1) << "the waiting re-read was cancelled";
    // A change to a playlist that is not open is ignored.
    editor->reloadIfOpen(MediaID(MediaKind::playlist, "other"));
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(EditorOp::tracksOfPlaylist), 1);
}

TEST_F(PlaylistEditorTests, MovesSendServerPositionsAndReadAtOnce)
{
    // Server positions 10 to 17 differ from indices 0 to 7, so each sent argument shows which
    // numbering was used.
    QList<LibraryTrack> rows;
    for (int i = 0; i < 8; ++i)
        rows.append(editorTrack(QStringLiteral("t%1").arg(i), 10 + i));
    openSeven(rows);
    // All of these are refused. Index 4 dropped at 5 would end where it is (finalIndex 4). A set
    // of two rows is refused. Index 8 is out of range. The first row cannot move up, the last
    // cannot move down, and an unknown id does nothing. None of them notifies.
    EXPECT_FALSE(editor->move(QSet<qsizetype>{4}, 5));
    EXPECT_FALSE(editor->move(QSet<qsizetype>{1, 2}, 5));
    EXPECT_FALSE(editor->move(QSet<qsizetype>{8}, 0));
    EXPECT_FALSE(editor->moveUp(editorID("t0")));
    EXPECT_FALSE(editor->moveDown(editorID("t7")));
    EXPECT_FALSE(editor->moveUp(editorID("none")));
    EXPECT_TRUE(told.isEmpty());

    fake->hold(EditorOp::movePlaylistTrack);
    // Index 3 dropped at 7 ends at index 6, whose row holds position 16, so the server is asked to
    // move position 13 to 16.
    EXPECT_TRUE(editor->move(QSet<qsizetype>{3}, 7));
    EXPECT_EQ(editor->pending()->text(), QStringLiteral("Moving\u2026"));
    EXPECT_FALSE(editor->canReorder());
    EXPECT_EQ(editor->rows().at(6).id, editorID("t3"));
    EXPECT_EQ(argumentsOf(EditorOp::movePlaylistTrack), QList<QStringList>({{"playlist:7", "13", "16"}}));
    fake->release(EditorOp::movePlaylistTrack);
    TestSupport::runPending();
    EXPECT_EQ(editor->pending(), std::nullopt);
    // A successful move re-reads at once instead of waiting the delay. It then takes the served
    // rows exactly as they came, replacing the local order.
    EXPECT_EQ(fake->callCount(EditorOp::tracksOfPlaylist), 1) << "read again at once";
    EXPECT_EQ(editor->rows(), rows) << "the server's rows as they came";

    // After that re-read the rows are back in their original order. Index 5 to 2 therefore sends
    // 15 to 12, and moving t0 down sends 10 to 11, its neighbour's position.
    EXPECT_TRUE(editor->move(QSet<qsizetype>{5}, 2));
    TestSupport::runPending();
    EXPECT_TRUE(editor->moveDown(editorID("t0")));
    TestSupport::runPending();
    EXPECT_EQ(argumentsOf(EditorOp::movePlaylistTrack).mid(1),
              QList<QStringList>({{"playlist:7", "15", "12"}, {"playlist:7", "10", "11"}}));
}

TEST_F(PlaylistEditorTests, AnUnsupportedReorderIsRememberedForThatPlaylist)
{
    const QList<LibraryTrack> rows = {editorTrack("a", 1), editorTrack("b", 2), editorTrack("c", 3)};
    openSeven(rows);
    EXPECT_TRUE(editor->canReorder());
    EXPECT_FALSE(editor->reorderNeedsNewerServer());
    // The move fails with an unsupported error for this playlist.
    fake->fail(EditorOp::movePlaylistTrack, MusicBackendError::unsupported(BackendCapabilities::queueEditing));
    EXPECT_TRUE(editor->moveUp(editorID("c")));
    TestSupport::runPending();
    // The optimistic move is rolled back to the opened rows, and that rollback is reported.
    EXPECT_EQ(editor->rows(), rows);
    EXPECT_EQ(told.last(), rows);
    EXPECT_EQ(editor->error(), QStringLiteral("This music source does not support that."));
    // The refusal turns reordering off and marks that a newer server is needed, but removing stays
    // allowed.
    EXPECT_TRUE(editor->reorderRefused());
    EXPECT_FALSE(editor->canReorder());
    EXPECT_TRUE(editor->reorderNeedsNewerServer());
    EXPECT_TRUE(editor->canRemove());

    // Reopening the same playlist keeps the refusal and the error. Opening playlist 8 clears both
    // and allows reordering again.
    editor->open(seven, rows);
    EXPECT_TRUE(editor->reorderRefused()) << "the same playlist again";
    EXPECT_TRUE(editor->error().has_value());
    editor->open(editorPlaylist("8"), rows);
    EXPECT_FALSE(editor->reorderRefused());
    EXPECT_EQ(editor->error(), std::nullopt);
    EXPECT_TRUE(editor->canReorder());

    // A playlist whose editing set lacks reorder also cannot reorder and needs a newer server,
    // even though no move was tried. Closing clears both remove and that flag.
    editor->open(editorPlaylist("9", PlaylistEditing::addRemove), rows);
    EXPECT_FALSE(editor->canReorder());
    EXPECT_TRUE(editor->reorderNeedsNewerServer());
    EXPECT_FALSE(editor->moveUp(editorID("b")));
    editor->close();
    EXPECT_FALSE(editor->canRemove());
    EXPECT_FALSE(editor->reorderNeedsNewerServer());
}

TEST_F(PlaylistEditorTests, StaleReReadsAreDropped)
{
    const QList<LibraryTrack> rows = {editorTrack("a", 1), editorTrack("b", 2), editorTrack("c", 3)};
    const QList<LibraryTrack> served = {editorTrack("served", 1)};
    // Each pass opens the playlist, starts a held re-read that would serve one row, runs the
    // interfering step, and releases the read. The served rows must not replace the editor's rows.
    // Releasing remove at the end frees the hold set in the second pass.
    const auto reReadThen = [&](const char* what, const std::function<void()>& meanwhile) {
        openSeven(rows);
        fake->library.playlistTracks[seven.id] = served;
        fake->hold(EditorOp::tracksOfPlaylist, QString(), false);
        editor->reloadIfOpen(seven.id);
        meanwhile();
        fake->release(EditorOp::tracksOfPlaylist);
        TestSupport::runPending();
        EXPECT_NE(editor->rows(), served) << what;
        fake->release(EditorOp::remove);
        TestSupport::runPending();
    };
    reReadThen("another edit started", [&] { editor->remove(QSet<MediaID>{editorID("a")}); });
    reReadThen("an edit pending", [&] {
        fake->hold(EditorOp::remove);
        editor->remove(QSet<MediaID>{editorID("a")});
    });
    reReadThen("closed", [&] { editor->close(); });
    reReadThen("another playlist", [&] { editor->open(editorPlaylist("8"), rows); });

    // A failed re-read is only logged: the rows stay and no error is shown to the user.
    TestSupport::LogCapture log;
    openSeven(rows);
    fake->fail(EditorOp::tracksOfPlaylist, MusicBackendError::unreachable("Down"));
    editor->reloadIfOpen(seven.id);
    TestSupport::runPending();
    EXPECT_TRUE(log.contains("co.quorbel.tavlen.PlaylistEditor: playlist refetch failed"));
    EXPECT_EQ(editor->rows(), rows);
    EXPECT_EQ(editor->error(), std::nullopt);
}

TEST_F(PlaylistEditorTests, EditsRunOneAtATimeAcrossCloseAndReopen)
{
    TestSupport::LogCapture log;
    const QList<LibraryTrack> rows = {editorTrack("a", 1), editorTrack("b", 2), editorTrack("c", 3)};
    openSeven(rows);
    // The removal is held, and the playlist is closed and reopened while it runs.
    fake->hold(EditorOp::remove);
    editor->remove(QSet<MediaID>{editorID("a")});
    editor->close();
    openSeven(rows);
    EXPECT_TRUE(editor->moveUp(editorID("c")));
    // The move does not reach the backend while the earlier removal is still running, even across
    // close and reopen.
    EXPECT_EQ(fake->callCount(EditorOp::movePlaylistTrack), 0) << "queued behind the running removal";
    fake->fail(EditorOp::remove, MusicBackendError::backend("No"));
    fake->release(EditorOp::remove);
    // When the held removal fails, the queued move runs next.
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(EditorOp::movePlaylistTrack), 1);
    // The removal failed after its playlist was closed and reopened: its rows come back.
    EXPECT_EQ(editor->rows(), rows);
    // The failed removal's error is shown on the reopened playlist.
    EXPECT_EQ(editor->error(), QStringLiteral("No"));

    // Here the playlist stays closed when the late failure arrives. No rows are reported, none are
    // restored and no error is set, yet the failure is still logged, making two failure lines in
    // all.
    editor->close();
    fake->hold(EditorOp::remove);
    openSeven(rows);
    editor->remove(QSet<MediaID>{editorID("b")});
    editor->close();
    const qsizetype toldBefore = told.size();
    fake->fail(EditorOp::remove, MusicBackendError::backend("Late"));
    fake->release(EditorOp::remove);
    TestSupport::runPending();
    EXPECT_EQ(told.size(), toldBefore);
    EXPECT_TRUE(editor->rows().isEmpty());
    EXPECT_EQ(editor->error(), std::nullopt);
    EXPECT_EQ(log.lines().filter("playlist edit failed").size(), 2);
}

TEST_F(PlaylistEditorTests, RetryRepeatsTheFailedEditOnTheRowsAsTheyAreThen)
{
    // "a" sits at positions 1 and 3, so every removal of it sends 3 and then 1.
    openSeven({editorTrack("a", 1), editorTrack("b", 2), editorTrack("a", 3)});
    fake->fail(EditorOp::remove, MusicBackendError::backend("No"));
    editor->remove(QSet<MediaID>{editorID("a")});
    TestSupport::runPending();
    ASSERT_EQ(editor->error(), QStringLiteral("No"));
    // retry clears the error at once and repeats the edit on the current rows. Those rows still
    // match, so the same arguments are sent again.
    editor->retry();
    EXPECT_EQ(editor->error(), std::nullopt);
    TestSupport::runPending();
    EXPECT_EQ(argumentsOf(EditorOp::remove), QList<QStringList>({{"playlist:7", "3", "1"}, {"playlist:7", "3", "1"}}));

    openSeven({editorTrack("x", 1), editorTrack("y", 2), editorTrack("z", 3)});
    fake->fail(EditorOp::movePlaylistTrack, MusicBackendError::backend("No"));
    // Moving index 0 to destination 3 would put x at final index 2.
    editor->move(QSet<qsizetype>{0}, 3);
    TestSupport::runPending();
    // The rows changed meanwhile: the first row holding the moved track moves to the same place.
    editor->open(seven, {editorTrack("w", 1), editorTrack("x", 2), editorTrack("y", 3), editorTrack("z", 4)});
    editor->retry();
    TestSupport::runPending();
    // On retry, x now holds position 2 and final index 2 now holds position 3, so 2 to 3 is sent.
    EXPECT_EQ(argumentsOf(EditorOp::movePlaylistTrack).last(), QStringList({"playlist:7", "2", "3"}));

    // Dismissing the error discards the failed edit, so this retry sends nothing and the move
    // count stays at 2.
    editor->dismissError();
    editor->retry();
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(EditorOp::movePlaylistTrack), 2);
}
