// Queue rules: which queue shows, where saving goes, the rows a crop removes, and the remote edit
// planners with the predicted snapshot.
#include "LibraryBrowser/QueueEditPlan.h"
#include "LibraryBrowser/QueueRows.h"
#include "LibraryBrowser/QueueRowsSelection.h"
#include "LibraryBrowser/QueueSaveTarget.h"

#include <gtest/gtest.h>

using namespace LibraryBrowser;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::QueueEdit;
using MusicBackendKit::RemoteQueueItem;
using MusicBackendKit::RemoteQueueSnapshot;
using Move = QueueEditPlan::Move;

namespace {

// Builds the item for one row: its id is "item" followed by the row and its index is the row, so
// row 3 gives "item3" at index 3 and tests can name rows by id.
RemoteQueueItem queuePlanItem(qint64 row)
{
    return RemoteQueueItem(QString("item%1").arg(row), row, QString("Title %1").arg(row), QString("Artist"),
                           std::nullopt, 60.0, std::nullopt, true);
}

// Makes a snapshot of `count` items numbered 0 to count - 1 on the "kitchen" output, passing
// `current` and `total` through unchanged so a test can set them past the loaded items.
RemoteQueueSnapshot queuePlanSnapshot(qint64 count, std::optional<qint64> current, std::optional<qint64> total = std::nullopt)
{
    QList<RemoteQueueItem> items;
    for (qint64 row = 0; row < count; ++row)
        items.append(queuePlanItem(row));
    return RemoteQueueSnapshot(OutputDevice::ID("kitchen"), items, current, total, false);
}

// Reduces items to their ids in order, so an expectation can compare the rows of a plan or a
// prediction as a plain string list.
QStringList queuePlanIDs(const QList<RemoteQueueItem>& items)
{
    QStringList ids;
    for (const RemoteQueueItem& item : items)
        ids.append(item.id);
    return ids;
}

} // namespace

// Each case gives an output, a feed and capabilities, and the rows source and save target they
// must produce. Remote outputs, and This Mac on the musicAssistant feed, show and save their own
// remote queue only with queue editing and get none or refused without it. This Mac on the local
// feed always gets local rows and a file, whatever the capabilities.
TEST(QueueRowsSelectionTest, ChooseAndLoadFollowTheTable)
{
    const OutputDevice::ID kitchen("kitchen");
    const OutputDevice::ID& thisMac = OutputDevice::thisMacID();
    const BackendCapabilities editing = BackendCapabilities::queueEditing;
    const BackendCapabilities plain = BackendCapabilities::search;
    struct Case {
        const char* id;
        OutputDevice::ID output;
        ThisMacFeed feed;
        BackendCapabilities capabilities;
        QueueRowsSource rows;
        QueueSaveTarget save;
    };
    const QList<Case> cases{
        {"remoteEditing", kitchen, ThisMacFeed::local, editing, QueueRowsSource::remote(kitchen),
         QueueSaveTarget::remote(kitchen)},
        {"remotePlain", kitchen, ThisMacFeed::musicAssistant, plain, QueueRowsSource::none(), QueueSaveTarget::refused()},
        {"localEditing", thisMac, ThisMacFeed::local, editing, QueueRowsSource::local(), QueueSaveTarget::file()},
        {"localPlain", thisMac, ThisMacFeed::local, plain, QueueRowsSource::local(), QueueSaveTarget::file()},
        {"streamEditing", thisMac, ThisMacFeed::musicAssistant, editing, QueueRowsSource::remote(thisMac),
         QueueSaveTarget::remote(thisMac)},
        {"streamPlain", thisMac, ThisMacFeed::musicAssistant, plain, QueueRowsSource::none(), QueueSaveTarget::refused()},
    };
    for (const Case& c : cases) {
        // The case id is streamed into the failure message because all cases run inside one test.
        EXPECT_EQ(QueueRowsSelection::choose(c.output, c.feed, c.capabilities), c.rows) << c.id;
        EXPECT_EQ(QueueSaveTarget::load(c.output, c.feed, c.capabilities), c.save) << c.id;
    }
}

TEST(QueueRowsTest, CropRows)
{
    // indicesToRemove takes the kept rows and the row count, and here an empty selection removes
    // nothing rather than every row.
    EXPECT_EQ(QueueRows::indicesToRemove({}, 4), QList<qint64>{});
    // Keeping 0, 2 and 9 of four rows removes 1 and 3; row 9 is past the end and is ignored.
    EXPECT_EQ(QueueRows::indicesToRemove({0, 2, 9}, 4), (QList<qint64>{1, 3}));
}

TEST(QueueEditPlanTest, RemoveAndCropLeaveThePlayingRow)
{
    // Removing rows 1 and 2 while row 2 plays leaves row 2 out of the removal and reports that
    // through skippedCurrent.
    const QueueEditPlan::Removal removal = QueueEditPlan::remove({1, 2}, queuePlanSnapshot(10, 2));
    EXPECT_EQ(queuePlanIDs(removal.items), QStringList{"item1"});
    EXPECT_TRUE(removal.skippedCurrent);

    // Rows 50 and -1 lie outside the ten loaded rows and are dropped; with no current row nothing
    // counts as skipped.
    const QueueEditPlan::Removal outside = QueueEditPlan::remove({7, 50, -1}, queuePlanSnapshot(10, std::nullopt));
    EXPECT_EQ(queuePlanIDs(outside.items), QStringList{"item7"});
    EXPECT_FALSE(outside.skippedCurrent);

    // Cropping to row 0 of four while row 2 plays removes rows 1 and 3 only, and an empty crop
    // selection gives an empty Removal.
    const QueueEditPlan::Removal crop = QueueEditPlan::crop({0}, queuePlanSnapshot(4, 2));
    EXPECT_EQ(queuePlanIDs(crop.items), (QStringList{"item1", "item3"}));
    EXPECT_TRUE(crop.skippedCurrent);
    EXPECT_EQ(QueueEditPlan::crop({}, queuePlanSnapshot(4, 2)), QueueEditPlan::Removal{});

    // A current index past the loaded rows protects nothing.
    EXPECT_EQ(queuePlanIDs(QueueEditPlan::remove({0}, queuePlanSnapshot(3, 40)).items), QStringList{"item0"});
}

TEST(QueueEditPlanTest, MoveOneRowWithinTheLoadedRows)
{
    const RemoteQueueSnapshot snapshot = queuePlanSnapshot(5, 0);
    // An offset reaching past the first row is clamped to it: row 2 moved by -5 moves by -2, to
    // row 0.
    EXPECT_EQ(QueueEditPlan::move({2}, -5, snapshot), Move::move("item2", -2));
    EXPECT_EQ(QueueEditPlan::move({2}, 1, snapshot), Move::move("item2", 1));
    // A move that would change nothing gives none: the first row up, the last row down, a zero
    // offset, no selection, or a row past the five loaded.
    EXPECT_EQ(QueueEditPlan::move({0}, -1, snapshot), Move::none());
    EXPECT_EQ(QueueEditPlan::move({4}, 1, snapshot), Move::none());
    EXPECT_EQ(QueueEditPlan::move({2}, 0, snapshot), Move::none());
    EXPECT_EQ(QueueEditPlan::move({}, 1, snapshot), Move::none());
    EXPECT_EQ(QueueEditPlan::move({9}, -1, snapshot), Move::none());
    // More than one selected row is refused rather than moved.
    EXPECT_EQ(QueueEditPlan::move({1, 2}, 1, snapshot), Move::refusedMultiple());
    // The largest offset is clamped to the last row, 4 - 1 = 3, with no overflow.
    EXPECT_EQ(QueueEditPlan::move({1}, std::numeric_limits<qint64>::max(), snapshot), Move::move("item1", 3));
}

TEST(QueueEditPlanTest, ApplyPredictsTheServersQueue)
{
    // Removing the playing item's neighbours keeps it current at its new row.
    const RemoteQueueSnapshot playing = queuePlanSnapshot(5, 2, 20);
    const RemoteQueueSnapshot removed =
        QueueEditPlan::apply(QueueEdit::remove({queuePlanItem(1), queuePlanItem(3)}), playing);
    EXPECT_EQ(queuePlanIDs(removed.items), (QStringList{"item0", "item2", "item4"}));
    // Items are reindexed by position, so item2 now reports index 1 and the current index follows
    // it from 2 to 1. The total drops by the two removed items, from 20 to 18.
    EXPECT_EQ(removed.items[1].index, 1);
    EXPECT_EQ(removed.currentIndex, 1);
    EXPECT_EQ(removed.total, 18);

    const RemoteQueueSnapshot moved = QueueEditPlan::apply(QueueEdit::move("item2", -2), playing);
    EXPECT_EQ(queuePlanIDs(moved.items), (QStringList{"item2", "item0", "item1", "item3", "item4"}));
    // The playing item2 moves to the front and the current index follows it to 0, and a move
    // leaves the total as it was.
    EXPECT_EQ(moved.currentIndex, 0);
    EXPECT_EQ(moved.total, 20);
    // An offset past the end puts the item last.
    EXPECT_EQ(QueueEditPlan::apply(QueueEdit::move("item0", 99), playing).items.last().id, "item0");
    // An unknown id, and an edit that is not a queue change such as play, leave the prediction
    // equal to the snapshot.
    EXPECT_EQ(QueueEditPlan::apply(QueueEdit::move("missing", 1), playing), playing);
    EXPECT_EQ(QueueEditPlan::apply(QueueEdit::play(3), playing), playing);

    const RemoteQueueSnapshot cleared = QueueEditPlan::apply(QueueEdit::clear(), playing);
    EXPECT_TRUE(cleared.items.isEmpty());
    EXPECT_FALSE(cleared.currentIndex);
    // Clearing removes only the five loaded items from the total, 20 - 5 = 15.
    EXPECT_EQ(cleared.total, 15);

    // A current index past the loaded items gives none; a total below the count is raised to it.
    const RemoteQueueSnapshot past = queuePlanSnapshot(4, 9, 2);
    const RemoteQueueSnapshot afterPast = QueueEditPlan::apply(QueueEdit::remove({queuePlanItem(0)}), past);
    EXPECT_FALSE(afterPast.currentIndex);
    // The total of 2 is first raised to the four loaded items and then lowered by the one removal
    // to 3. The output id carries over.
    EXPECT_EQ(afterPast.total, 3);
    EXPECT_EQ(afterPast.output, past.output);
}
