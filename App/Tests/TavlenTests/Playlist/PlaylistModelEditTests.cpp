// Queue edits of the playlist window model: local edits on the real Player, remote edits planned,
// shown at once, sent one after another and rolled back when the server refuses.
#include "PlaylistTestRig.h"

#include "AudioCore/Player/Player.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancelledError.h"

#include <gtest/gtest.h>

namespace {

using MusicBackendKit::QueueEdit;
using MusicBackendKit::RemoteQueueItem;
using TavlenTests::PlaylistRig;

// Only item ids are compared, in order, because the expected QueueEdit values give their items by
// id alone.
QStringList playlistEditItemIDs(const QList<RemoteQueueItem>& items)
{
    QStringList ids;
    for (const RemoteQueueItem& item : items)
        ids << item.id;
    return ids;
}

TEST(PlaylistModelEditTest, RemoteEditsArePlannedShownAndSent)
{
    // Five items a0 … a4 with a1 playing; the rows selected, then one operation.
    const struct {
        const char* name;
        QList<int> selected;
        std::function<void(Tavlen::PlaylistModel&)> act;
        QStringList notices;
        std::optional<QueueEdit> sent;  // items by id only, checked below
        QStringList sentIDs;
        QStringList shown;
    } cases[] = {
        {"remove the playing one and two others", {1, 2, 4}, [](auto& m) { m.removeSelected(); },
         {"Can't remove the playing track"}, QueueEdit::remove({}), {"a2", "a4"}, {"a0", "a1", "a3"}},
        {"remove the playing one alone", {1}, [](auto& m) { m.removeSelected(); },
         {"Can't remove the playing track"}, std::nullopt, {}, {"a0", "a1", "a2", "a3", "a4"}},
        {"remove rows outside", {}, [](auto& m) { m.removeSelected(); }, {}, std::nullopt, {},
         {"a0", "a1", "a2", "a3", "a4"}},
        {"crop nothing selected", {}, [](auto& m) { m.crop(); }, {}, std::nullopt, {},
         {"a0", "a1", "a2", "a3", "a4"}},
        {"crop to one row", {3}, [](auto& m) { m.crop(); }, {"Can't remove the playing track"},
         QueueEdit::remove({}), {"a0", "a2", "a4"}, {"a1", "a3"}},
        {"drag the first row up", {0}, [](auto& m) { m.dragSelected(-1); }, {}, std::nullopt, {},
         {"a0", "a1", "a2", "a3", "a4"}},
        {"drag far down", {0}, [](auto& m) { m.dragSelected(100); }, {}, QueueEdit::move("a0", 4), {},
         {"a1", "a2", "a3", "a4", "a0"}},
        {"drag two rows", {2, 3}, [](auto& m) { m.dragSelected(1); }, {"Drag one track at a time"}, std::nullopt,
         {}, {"a0", "a1", "a2", "a3", "a4"}},
        {"drag by nothing", {2}, [](auto& m) { m.dragSelected(0); }, {}, std::nullopt, {},
         {"a0", "a1", "a2", "a3", "a4"}},
        {"remove all", {2}, [](auto& m) { m.removeAll(); }, {}, QueueEdit::clear(), {}, {}},
    };
    // Each case starts from a new rig: two local tracks, a remote snapshot of a0–a4 with a1
    // playing, and scroll set to 30 so that a reset to 0 by a clear can be seen.
    for (const auto& c : cases) {
        PlaylistRig r;
        r.enqueue(2);
        r.model->setRemote(PlaylistRig::snapshot(5, 1));
        for (int row : c.selected)
            r.model->commandClick(row);
        r.model->setScrollPosition(30);

        // For example, "crop to one row" selects a3; crop removes every unselected item except the
        // playing a1, so it sends remove(a0, a2, a4), shows a1 and a3, and gives the playing-track
        // notice.
        c.act(*r.model);

        EXPECT_EQ(r.notices, c.notices) << c.name;
        EXPECT_EQ(r.remoteItemIDs(), c.shown) << c.name;
        // At most one edit reaches the server per case; refusals such as a two-row drag, a zero or
        // impossible move, or removing only the playing item send nothing. "drag far down" clamps
        // 100 to the last position, giving move(a0, 4).
        ASSERT_EQ(r.server.calls.size(), c.sent ? 1 : 0) << c.name;
        if (c.sent) {
            const QueueEdit& sent = r.server.calls.at(0).edit;
            EXPECT_EQ(sent.kind, c.sent->kind) << c.name;
            EXPECT_EQ(playlistEditItemIDs(sent.items), c.sentIDs) << c.name;
            EXPECT_EQ(sent.itemID, c.sent->itemID) << c.name;
            EXPECT_EQ(sent.shift, c.sent->shift) << c.name;
        }
        // The local queue is never touched.
        EXPECT_EQ(r.player().queue().tracks().size(), 2) << c.name;
        // Only an actual clear empties the selection and returns the scroll to the top.
        if (c.sent && c.sent->kind == QueueEdit::Kind::clear) {
            EXPECT_TRUE(r.model->selection().ids.isEmpty());
            EXPECT_EQ(r.model->scrollPosition(), 0);
        }
    }
}

TEST(PlaylistModelEditTest, RemoveAllOnAnEmptyRemoteQueueSendsNothing)
{
    PlaylistRig r;
    r.model->setRemote(PlaylistRig::snapshot(0, std::nullopt));
    r.model->setScrollPosition(30);
    r.model->removeAll();
    EXPECT_TRUE(r.server.calls.isEmpty());
    // The remote queue was already empty, so no clear is sent and the scroll position is left at
    // 30.
    EXPECT_EQ(r.model->scrollPosition(), 30);
}

TEST(PlaylistModelEditTest, EditsReachTheServerOneAfterAnotherAndAFailureRollsBack)
{
    PlaylistRig r;
    r.model->setRemote(PlaylistRig::snapshot(5, std::nullopt));
    r.model->click(4);
    // Removing a4 and then a0 shows both removals at once, before any reply, which the a1–a3 check
    // confirms.
    r.model->removeSelected();
    r.model->click(0);
    r.model->removeSelected();
    EXPECT_EQ(r.remoteItemIDs(), (QStringList{"a1", "a2", "a3"}));
    TestSupport::runPending();
    // The second edit waits for the first.
    ASSERT_EQ(r.server.calls.size(), 1);
    EXPECT_EQ(playlistEditItemIDs(r.server.calls.at(0).edit.items), QStringList{"a4"});

    // A backend error carries its own message, and that message becomes the notice.
    r.server.calls.at(0).reply.reject(
        std::make_exception_ptr(MusicBackendKit::MusicBackendError::backend(QStringLiteral("Queue is locked."))));
    TestSupport::runPending();
    // The snapshot from before the first edit is back, also hiding the second until the next
    // snapshot from the server.
    EXPECT_EQ(r.remoteItemIDs(), (QStringList{"a0", "a1", "a2", "a3", "a4"}));
    EXPECT_EQ(r.notices, QStringList{"Queue is locked."});
    // The queued second edit is still sent after the first one fails.
    ASSERT_EQ(r.server.calls.size(), 2);
    EXPECT_EQ(playlistEditItemIDs(r.server.calls.at(1).edit.items), QStringList{"a0"});

    // An error without a description of its own; its rollback restores the snapshot shown when
    // it was made.
    r.server.calls.at(1).reply.reject(std::make_exception_ptr(std::runtime_error("socket")));
    TestSupport::runPending();
    // The generic runtime_error has no message of its own, so the notice falls back to "Music
    // Assistant refused". The snapshot shown when the second edit was made already lacked a4, so
    // a0–a3 comes back.
    EXPECT_EQ(r.notices, (QStringList{"Queue is locked.", "Music Assistant refused"}));
    EXPECT_EQ(r.remoteItemIDs(), (QStringList{"a0", "a1", "a2", "a3"}));

    // An edit after the chain has settled goes at once.
    r.model->click(2);
    r.model->removeSelected();
    TestSupport::runPending();
    ASSERT_EQ(r.server.calls.size(), 3);
    r.server.calls.at(2).reply.resolve();
    TestSupport::runPending();
    EXPECT_EQ(r.remoteItemIDs(), (QStringList{"a0", "a1", "a3"}));
    EXPECT_EQ(r.notices.size(), 2);
}

TEST(PlaylistModelEditTest, ALaterEditWaitsEvenWhenTheEarlierOneSucceedsLast)
{
    PlaylistRig r;
    r.model->setRemote(PlaylistRig::snapshot(4, std::nullopt));
    r.model->click(0);
    // Each drag moves a0 one row further down and is shown at once, but each is sent only after
    // the previous reply resolves, so three calls arrive one at a time.
    r.model->dragSelected(1);
    r.model->dragSelected(1);
    r.model->dragSelected(1);
    TestSupport::runPending();
    ASSERT_EQ(r.server.calls.size(), 1);
    r.server.calls.at(0).reply.resolve();
    TestSupport::runPending();
    ASSERT_EQ(r.server.calls.size(), 2);
    r.server.calls.at(1).reply.resolve();
    TestSupport::runPending();
    ASSERT_EQ(r.server.calls.size(), 3);
    EXPECT_EQ(r.remoteItemIDs(), (QStringList{"a1", "a2", "a3", "a0"}));
    EXPECT_TRUE(r.notices.isEmpty());
}

TEST(PlaylistModelEditTest, ACancelledEditIsSilentAndAFailureOnAnotherOutputLeavesTheScreen)
{
    PlaylistRig r;
    r.model->setRemote(PlaylistRig::snapshot(3, std::nullopt));
    r.model->click(2);
    r.model->removeSelected();
    TestSupport::runPending();
    ASSERT_EQ(r.server.calls.size(), 1);
    // A cancelled edit gives no notice and no rollback: a2 stays removed from the shown list.
    r.server.calls.at(0).reply.reject(std::make_exception_ptr(Support::CancelledError()));
    TestSupport::runPending();
    EXPECT_EQ(r.remoteItemIDs(), (QStringList{"a0", "a1"}));
    EXPECT_TRUE(r.notices.isEmpty());

    r.model->click(0);
    r.model->removeSelected();
    TestSupport::runPending();
    ASSERT_EQ(r.server.calls.size(), 2);
    // A snapshot for another output arrives while the edit is pending. The failure still posts its
    // notice, but its rollback leaves the newer porch snapshot on screen.
    r.model->setRemote(PlaylistRig::snapshot(2, std::nullopt, QStringLiteral("porch")));
    r.server.calls.at(1).reply.reject(
        std::make_exception_ptr(MusicBackendKit::MusicBackendError::backend(QStringLiteral("Gone."))));
    TestSupport::runPending();
    EXPECT_EQ(r.remoteItemIDs(), (QStringList{"a0", "a1"}));
    EXPECT_EQ(r.model->remote()->output, MusicBackendKit::OutputDevice::ID("porch"));
    EXPECT_EQ(r.notices, QStringList{"Gone."});
}

TEST(PlaylistModelEditTest, AnEditWhoseModelIsGoneIsDropped)
{
    PlaylistRig r;
    r.model->setRemote(PlaylistRig::snapshot(3, std::nullopt));
    r.model->click(0);
    r.model->removeSelected();
    r.model->click(0);
    r.model->removeSelected();
    TestSupport::runPending();
    ASSERT_EQ(r.server.calls.size(), 1);
    // The model is destroyed while its first edit is pending; the failure then posts no notice and
    // the queued second removal is never sent.
    r.model.reset();
    r.server.calls.at(0).reply.reject(std::make_exception_ptr(std::runtime_error("late")));
    TestSupport::runPending();
    EXPECT_EQ(r.server.calls.size(), 1);
    EXPECT_TRUE(r.notices.isEmpty());
}

TEST(PlaylistModelEditTest, LocalEditsReachThePlayer)
{
    PlaylistRig r;
    // Six numbered tracks plus "Playing" at index 6, which is started so the queue has a current
    // index.
    r.enqueue(6);
    const AudioCore::Track playing = r.rig.wav(QStringLiteral("Playing"), 44100);
    r.player().enqueue({playing});
    r.model->playRow(6);
    r.rig.settle();
    ASSERT_EQ(r.player().queue().currentIndex(), 6);

    // Crop with nothing selected does nothing.
    r.model->crop();
    EXPECT_EQ(r.player().queue().tracks().size(), 7);

    // Rows 1, 3 and 4 dragged down by one: they keep their spacing, the others fill in.
    r.model->click(1);
    r.model->commandClick(3);
    r.model->commandClick(4);
    r.model->dragSelected(1);
    EXPECT_EQ(r.queueTitles(),
              (QStringList{"Track 1", "Track 3", "Track 2", "Track 6", "Track 4", "Track 5", "Playing"}));
    EXPECT_EQ(r.model->selectedIndices(), (QSet<int>{2, 4, 5}));
    // Far past the end clamps.
    r.model->dragSelected(1000);
    EXPECT_EQ(r.queueTitles(),
              (QStringList{"Track 1", "Track 3", "Track 6", "Track 2", "Playing", "Track 4", "Track 5"}));
    EXPECT_EQ(r.player().queue().currentIndex(), 4);

    // Remove the selection: it empties.
    r.model->removeSelected();
    // Playing was not selected, so it stays.
    EXPECT_EQ(r.queueTitles(), (QStringList{"Track 1", "Track 3", "Track 6", "Playing"}));
    EXPECT_TRUE(r.model->selection().ids.isEmpty());

    // Crop to one row: the unselected playing track goes too.
    r.model->click(1);
    r.model->crop();
    EXPECT_EQ(r.queueTitles(), QStringList{"Track 3"});
    // The selection follows Track 3 to its new index 0.
    EXPECT_EQ(r.model->selectedIndices(), QSet<int>{0});

    // Remove all.
    r.model->setScrollPosition(50);
    r.model->removeAll();
    EXPECT_TRUE(r.player().queue().tracks().isEmpty());
    EXPECT_TRUE(r.model->selection().ids.isEmpty());
    // The scroll position returns to the top from 50.
    EXPECT_EQ(r.model->scrollPosition(), 0);
}

TEST(PlaylistModelEditTest, NeitherRemoteNorLocalEditsNothing)
{
    PlaylistRig r;
    r.enqueue(3);
    r.model->selectAll();
    // With isLocal false, outputChanged leaves the model with no list. Every edit and sort below
    // then does nothing, and the sorts are not counted as refusals because no remote queue is
    // shown.
    r.isLocal = false;
    r.model->outputChanged();
    r.model->selectAll();
    r.model->removeSelected();
    r.model->crop();
    r.model->dragSelected(1);
    r.model->removeAll();
    r.model->sortByTitle();
    r.model->reverseList();
    EXPECT_EQ(r.queueTitles(), (QStringList{"Track 1", "Track 2", "Track 3"}));
    EXPECT_EQ(r.refusals, 0);
}

TEST(PlaylistModelEditTest, SortOrders)
{
    const auto t = [](const QString& title, const QString& artist, const QString& path) {
        return PlaylistRig::track(title, artist, 1, path);
    };
    const struct {
        const char* name;
        QList<AudioCore::Track> tracks;
        std::function<void(Tavlen::PlaylistModel&)> sort;
        QStringList order;  // by title
    } cases[] = {
        {"by title, case-insensitive",
         {t("Banana", "", "/m/1.mp3"), t("apple", "", "/m/2.mp3"), t("Cherry", "", "/m/3.mp3")},
         [](auto& m) { m.sortByTitle(); }, {"apple", "Banana", "Cherry"}},
        {"by title, the row name with its artist",
         {t("Alpha", "Zed", "/m/1.mp3"), t("Beta", "", "/m/2.mp3"), t("Zulu", "Ann", "/m/3.mp3")},
         [](auto& m) { m.sortByTitle(); }, {"Zulu", "Beta", "Alpha"}},
        {"by file name, numbers by value, equal keys keep their order",
         {t("a", "", "/x/Track 10.mp3"), t("b", "", "/y/Track 2.mp3"), t("c", "", "/a/Track 2.mp3")},
         [](auto& m) { m.sortByFileName(); }, {"b", "c", "a"}},
        {"by path",
         {t("a", "", "/z/1.mp3"), t("b", "", "/b/9.mp3"), t("c", "", "/b/10.mp3")},
         [](auto& m) { m.sortByPath(); }, {"b", "c", "a"}},
        {"reverse", {t("a", "", "/1"), t("b", "", "/2"), t("c", "", "/3")}, [](auto& m) { m.reverseList(); },
         {"c", "b", "a"}},
    };
    for (const auto& c : cases) {
        PlaylistRig r;
        r.player().enqueue(c.tracks);
        c.sort(*r.model);
        EXPECT_EQ(r.queueTitles(), c.order) << c.name;
    }
}

TEST(PlaylistModelEditTest, SortingKeepsTheCurrentTrackAndIsRefusedForARemoteQueue)
{
    PlaylistRig r;
    r.enqueue(3);
    const AudioCore::Track playing = r.rig.wav(QStringLiteral("Playing"), 44100);
    r.player().enqueue({playing});
    r.model->playRow(3);
    r.rig.settle();
    // The playing track moves with each sort: reversing puts it at index 0, and the title sort
    // keeps it there because "Playing" sorts before "Track 1". After randomizing, the current
    // index still points at it.
    r.model->reverseList();
    EXPECT_EQ(r.player().queue().currentIndex(), 0);
    r.model->sortByTitle();
    EXPECT_EQ(r.queueTitles(), (QStringList{"Playing", "Track 1", "Track 2", "Track 3"}));
    EXPECT_EQ(r.player().queue().currentIndex(), 0);
    r.model->randomizeList();
    EXPECT_EQ(r.player().queue().tracks().at(*r.player().queue().currentIndex()).title, QStringLiteral("Playing"));

    r.model->setRemote(PlaylistRig::snapshot(2, std::nullopt));
    const QStringList before = r.queueTitles();
    r.model->sortByTitle();
    r.model->sortByFileName();
    r.model->sortByPath();
    r.model->reverseList();
    r.model->randomizeList();
    // Each of the five sorts is refused separately while a remote queue is shown, and the local
    // queue is left unchanged.
    EXPECT_EQ(r.refusals, 5);
    EXPECT_EQ(r.queueTitles(), before);
}

} // namespace
