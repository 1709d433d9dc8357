// The play queue: navigation in every repeat and shuffle state, edits, and long random runs that
// check the invariants after every step.
#include "AudioCore/Player/PlayQueue.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace AudioCore;

namespace {

Track track(const QString& title)
{
    Track t;
    // A fresh random id; the file path is built from the title.
    t.id = QUuid::createUuid();
    t.title = title;
    t.source = Track::Source::file("/music/" + title + ".flac");
    return t;
}

// Titles T0, T1 and so on, in row order.
QList<Track> tracks(int count)
{
    QList<Track> result;
    for (int i = 0; i < count; ++i)
        result.append(track(QStringLiteral("T%1").arg(i)));
    return result;
}

QStringList titles(const PlayQueue& queue)
{
    QStringList result;
    for (const Track& t : queue.tracks())
        result.append(t.title);
    return result;
}

// True when order holds each of 0 to count − 1 exactly once; an empty order passes for a count of
// zero.
bool isPermutation(const QList<int>& order, int count)
{
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i)
        if (sorted[i] != i)
            return false;
    return sorted.size() == count;
}

::testing::AssertionResult keepsInvariants(const PlayQueue& q)
{
    // Checks the rules a queue must keep after any operation and names the first one that is
    // broken.
    const int count = int(q.tracks().size());
    if (q.currentIndex() && (*q.currentIndex() < 0 || *q.currentIndex() >= count))
        return ::testing::AssertionFailure() << "current row outside the rows";
    // An empty queue has no current row and position −1, even while shuffled.
    if (count == 0 && (q.currentIndex() || q.shufflePosition() != -1))
        return ::testing::AssertionFailure() << "empty queue with a current row or position";
    if (!q.isShuffled()) {
        if (!q.shuffleOrder().isEmpty() || !q.nextPass().isEmpty() || q.shufflePosition() != -1)
            return ::testing::AssertionFailure() << "unshuffled queue with shuffle state";
        return ::testing::AssertionSuccess();
    }
    // While shuffled, the pass and the pass drawn ahead each hold every row exactly once.
    if (!isPermutation(q.shuffleOrder(), count) || !isPermutation(q.nextPass(), count))
        return ::testing::AssertionFailure() << "an order is not a permutation of the rows";
    // The shuffle position is checked only when there is a current row.
    if (q.currentIndex()
        && (q.shufflePosition() < 0 || q.shufflePosition() >= q.shuffleOrder().size()
            || q.shuffleOrder()[q.shufflePosition()] != *q.currentIndex()))
        return ::testing::AssertionFailure() << "shuffle position does not hold the current row";
    return ::testing::AssertionSuccess();
}

// Navigation: five rows, the current row nowhere, at the first or at the last place of the pass.
enum class Start { none, first, last };
// Outcomes as places in the play order, turned into rows by expectedRow; wrap means the start of
// the next pass.
enum class Expect { none, position0, position1, position3, position4, wrap, same };

struct NavigationCase {
    const char* id;
    RepeatMode repeat;
    bool shuffled;
    Start start;
    Expect next;
    Expect previous;
    Expect afterEnd; // advanceAfterTrackEnd and indexAfterCurrentEnds
};

PlayQueue navigationQueue(const NavigationCase& c)
{
    // A fixed seed gives the same shuffled orders in every run.
    QRandomGenerator random(42);
    PlayQueue queue(tracks(5));
    // Selecting row 0 before shuffling puts it at place 0 of the pass.
    if (c.start != Start::none)
        queue.select(0);
    queue.setShuffle(c.shuffled, random);
    // Four next calls walk from place 0 to place 4, the last of five.
    if (c.start == Start::last)
        for (int i = 0; i < 4; ++i)
            queue.next();
    // The repeat mode is set last, so the walk to the last place happens before it applies.
    queue.setRepeatMode(c.repeat);
    return queue;
}

std::optional<int> expectedRow(Expect expect, const PlayQueue& before)
{
    // A place maps to a row through the shuffle order; unshuffled, place and row are equal.
    auto at = [&](int position) {
        return before.isShuffled() ? before.shuffleOrder()[position] : position;
    };
    switch (expect) {
    case Expect::none:
        return std::nullopt;
    case Expect::position0:
        return at(0);
    case Expect::position1:
        return at(1);
    case Expect::position3:
        return at(3);
    case Expect::position4:
        return at(4);
    case Expect::wrap:
        // Unshuffled, wrapping goes back to row 0; shuffled, it goes to the first row of the pass
        // drawn ahead.
        return before.isShuffled() ? before.nextPass()[0] : 0;
    case Expect::same:
        return before.currentIndex();
    }
    return std::nullopt;
}

class Navigation : public testing::TestWithParam<NavigationCase> {
protected:
    void check(Expect expect, const std::function<std::optional<Track>(PlayQueue&)>& operation)
    {
        // The copy is built the same way with the same seed; only the copy is changed.
        const PlayQueue before = navigationQueue(GetParam());
        PlayQueue queue = before;
        const std::optional<Track> result = operation(queue);
        const std::optional<int> row = expectedRow(expect, before);
        EXPECT_TRUE(keepsInvariants(queue));
        // When no move is expected, nothing is returned and the queue equals the copy in every
        // field.
        if (!row) {
            EXPECT_EQ(result, std::nullopt);
            EXPECT_EQ(queue, before);
            return;
        }
        ASSERT_NE(result, std::nullopt);
        EXPECT_EQ(*result, before.tracks()[*row]);
        EXPECT_EQ(queue.currentIndex(), row);
        // A shuffled wrap adopts the drawn-ahead pass and starts it at place 0.
        if (expect == Expect::wrap && before.isShuffled()) {
            EXPECT_EQ(queue.shuffleOrder(), before.nextPass());
            EXPECT_EQ(queue.shufflePosition(), 0);
        }
    }
};

TEST_P(Navigation, Next)
{
    check(GetParam().next, [](PlayQueue& q) { return q.next(); });
}

TEST_P(Navigation, Previous)
{
    check(GetParam().previous, [](PlayQueue& q) { return q.previous(); });
}

TEST_P(Navigation, AdvanceAfterTrackEnd)
{
    const PlayQueue before = navigationQueue(GetParam());
    // indexAfterCurrentEnds must predict, without moving, the row advanceAfterTrackEnd then moves
    // to.
    EXPECT_EQ(before.indexAfterCurrentEnds(), expectedRow(GetParam().afterEnd, before));
    check(GetParam().afterEnd, [](PlayQueue& q) { return q.advanceAfterTrackEnd(); });
}

using R = RepeatMode;
using E = Expect;
// From nowhere, next starts at place 0 and nothing else moves; next ignores repeat one. Previous
// wraps to place 4 only in repeat all. When a track ends, repeat one keeps the row, and at the
// last place repeat all wraps while repeat off stops.
INSTANTIATE_TEST_SUITE_P(
    PlayQueue, Navigation,
    testing::Values(
        NavigationCase{"noneOff", R::off, false, Start::none, E::position0, E::none, E::none},
        NavigationCase{"noneAll", R::all, false, Start::none, E::position0, E::none, E::none},
        NavigationCase{"noneOne", R::one, false, Start::none, E::position0, E::none, E::none},
        NavigationCase{"noneOffShuffled", R::off, true, Start::none, E::position0, E::none, E::none},
        NavigationCase{"noneAllShuffled", R::all, true, Start::none, E::position0, E::none, E::none},
        NavigationCase{"noneOneShuffled", R::one, true, Start::none, E::position0, E::none, E::none},
        NavigationCase{"firstOff", R::off, false, Start::first, E::position1, E::none, E::position1},
        NavigationCase{"firstAll", R::all, false, Start::first, E::position1, E::position4,
                       E::position1},
        NavigationCase{"firstOne", R::one, false, Start::first, E::position1, E::none, E::same},
        NavigationCase{"firstOffShuffled", R::off, true, Start::first, E::position1, E::none,
                       E::position1},
        NavigationCase{"firstAllShuffled", R::all, true, Start::first, E::position1, E::position4,
                       E::position1},
        NavigationCase{"firstOneShuffled", R::one, true, Start::first, E::position1, E::none,
                       E::same},
        NavigationCase{"lastOff", R::off, false, Start::last, E::none, E::position3, E::none},
        NavigationCase{"lastAll", R::all, false, Start::last, E::wrap, E::position3, E::wrap},
        NavigationCase{"lastOne", R::one, false, Start::last, E::none, E::position3, E::same},
        NavigationCase{"lastOffShuffled", R::off, true, Start::last, E::none, E::position3, E::none},
        NavigationCase{"lastAllShuffled", R::all, true, Start::last, E::wrap, E::position3, E::wrap},
        NavigationCase{"lastOneShuffled", R::one, true, Start::last, E::none, E::position3,
                       E::same}),
    [](const testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.id); });

TEST(PlayQueue, EmptyQueueGoesNowhere)
{
    PlayQueue queue;
    EXPECT_EQ(queue.next(), std::nullopt);
    EXPECT_EQ(queue.previous(), std::nullopt);
    EXPECT_EQ(queue.advanceAfterTrackEnd(), std::nullopt);
    EXPECT_EQ(queue.indexAfterCurrentEnds(), std::nullopt);
    EXPECT_EQ(queue, PlayQueue());
}

TEST(PlayQueue, RepeatModes)
{
    // Toggling turns off into all, and every other mode into off.
    EXPECT_EQ(toggled(RepeatMode::off), RepeatMode::all);
    EXPECT_EQ(toggled(RepeatMode::all), RepeatMode::off);
    EXPECT_EQ(toggled(RepeatMode::one), RepeatMode::off);
    EXPECT_EQ(allRepeatModes, (std::array{RepeatMode::off, RepeatMode::all, RepeatMode::one}));
}

TEST(PlayQueue, ShuffledPassEndDrawsTheNextPass)
{
    QRandomGenerator random(3);
    PlayQueue queue(tracks(6));
    queue.select(2);
    queue.setShuffle(true, random);
    queue.setRepeatMode(RepeatMode::all);
    // With repeat all, five track ends walk from place 0 to place 5, the last of six.
    for (int i = 0; i < 5; ++i)
        queue.advanceAfterTrackEnd();
    ASSERT_EQ(queue.shufflePosition(), 5);
    const QList<int> drawnAhead = queue.nextPass();

    // At the last place the next pass is already drawn, and the row after the end is its first
    // row.
    EXPECT_EQ(queue.indexAfterCurrentEnds(), drawnAhead[0]);
    queue.advanceAfterTrackEnd();
    EXPECT_EQ(queue.currentIndex(), drawnAhead[0]);
    EXPECT_EQ(queue.shufflePosition(), 0);
    EXPECT_EQ(queue.shuffleOrder(), drawnAhead);
    // Adopting the drawn-ahead pass draws a fresh one behind it.
    EXPECT_TRUE(isPermutation(queue.nextPass(), 6));
}

struct RemovalCase {
    const char* id;
    bool shuffled;
    int rows;
    int current;
    // A removed value of −1 stands for the current row.
    int removed;
};

class Removal : public testing::TestWithParam<RemovalCase> {};

TEST_P(Removal, KeepsTheRightTrackCurrent)
{
    const RemovalCase& c = GetParam();
    QRandomGenerator random(11);
    PlayQueue queue(tracks(c.rows));
    queue.select(c.current);
    queue.setShuffle(c.shuffled, random);
    // Unshuffled, next moves one row on, so "current" ends at row 2 and "currentLast" at row 4,
    // the last row.
    queue.next(); // position 1 of the pass when shuffled
    const PlayQueue before = queue;
    const int current = *before.currentIndex();
    const int removed = c.removed < 0 ? current : c.removed;

    queue.remove(removed);

    ASSERT_TRUE(keepsInvariants(queue));
    ASSERT_EQ(queue.tracks().size(), c.rows - 1);
    // With a single row, removing it leaves no current row.
    if (c.rows == 1) {
        EXPECT_EQ(queue.currentIndex(), std::nullopt);
        return;
    }
    std::optional<Track> expected;
    // Removing another row keeps the same track current, whatever its new index.
    if (removed != current) {
        expected = before.tracks()[current];
    } else if (c.shuffled) {
        const int position = before.shufflePosition();
        const bool wasLast = position + 1 == before.shuffleOrder().size();
        expected = before.tracks()[before.shuffleOrder()[wasLast ? position - 1 : position + 1]];
    } else {
        expected = before.tracks()[current + 1 < c.rows ? current + 1 : current - 1];
    }
    EXPECT_EQ(queue.current(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    PlayQueue, Removal,
    testing::Values(RemovalCase{"current", false, 5, 1, -1},
                    RemovalCase{"currentLast", false, 5, 3, -1},
                    RemovalCase{"earlier", false, 5, 2, 0},
                    RemovalCase{"later", false, 5, 2, 4},
                    RemovalCase{"only", false, 1, 0, -1},
                    RemovalCase{"currentShuffled", true, 5, 1, -1},
                    RemovalCase{"currentLastShuffled", true, 2, 0, -1},
                    RemovalCase{"earlierShuffled", true, 5, 2, 0},
                    RemovalCase{"onlyShuffled", true, 1, 0, -1}),
    [](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.id); });

TEST(PlayQueue, RemovesAnIndexSet)
{
    PlayQueue queue(tracks(5));
    // The rows outside the queue, 7 and −1, are ignored.
    queue.remove(QSet<int>{1, 3, 7, -1});
    EXPECT_EQ(titles(queue), (QStringList{"T0", "T2", "T4"}));

    PlayQueue cropped(tracks(5));
    // crop keeps only the listed rows that exist.
    cropped.crop({1, 3, 9});
    EXPECT_EQ(titles(cropped), (QStringList{"T1", "T3"}));
}

TEST(PlayQueue, MovesRowsAsABlock)
{
    PlayQueue queue(tracks(6));
    queue.select(3);
    EXPECT_TRUE(queue.move({1, 3}, 5));
    EXPECT_EQ(titles(queue), (QStringList{"T0", "T2", "T4", "T1", "T5", "T3"}));
    // The current track moves with its row.
    EXPECT_EQ(queue.current()->title, "T3");

    const PlayQueue before = queue;
    // The two top rows moved to a destination clamped to 0 stay where they are, so move returns
    // false.
    EXPECT_FALSE(queue.move({0, 1}, -3)); // clamps to 0
    // Rows that are all outside the queue, or no rows at all, also change nothing and return
    // false.
    EXPECT_FALSE(queue.move({6, 9, -2}, 1));
    EXPECT_FALSE(queue.move({}, 1));
    EXPECT_EQ(queue, before);

    // Rows 4 and 5, T5 and T3, go to the front as a block in their old order.
    EXPECT_TRUE(queue.move({4, 5}, -4));
    EXPECT_EQ(titles(queue), (QStringList{"T5", "T3", "T0", "T2", "T4", "T1"}));
}

TEST(PlayQueue, SortsByNaturalKeysStably)
{
    PlayQueue queue({track("Track 10"), track("b"), track("track 2"), track("B"), track("a")});
    const auto byTitle = [](const Track& t) { return t.title; };

    // Titles compare without regard to case and with numbers by value, so "track 2" precedes
    // "Track 10"; "b" and "B" tie and keep their order.
    EXPECT_TRUE(queue.sort(byTitle));
    EXPECT_EQ(titles(queue), (QStringList{"a", "b", "B", "track 2", "Track 10"}));
    // Sorting rows that are already sorted changes nothing and returns false.
    EXPECT_FALSE(queue.sort(byTitle));
}

TEST(PlayQueue, ReorderNeedsAPermutation)
{
    PlayQueue queue(tracks(3));
    queue.select(0);
    const PlayQueue before = queue;
    // The identity changes nothing; duplicates, a wrong length and an out-of-range row are
    // refused. Each returns false and leaves the queue as it was.
    EXPECT_FALSE(queue.reorder({0, 1, 2}));
    EXPECT_FALSE(queue.reorder({0, 0, 1}));
    EXPECT_FALSE(queue.reorder({2, 1}));
    EXPECT_FALSE(queue.reorder({0, 1, 3}));
    EXPECT_EQ(queue, before);

    // Row i takes old row order[i], giving T2, T0, T1; the current T0 is now at row 1.
    EXPECT_TRUE(queue.reorder({2, 0, 1}));
    EXPECT_EQ(titles(queue), (QStringList{"T2", "T0", "T1"}));
    EXPECT_EQ(queue.currentIndex(), 1);
    EXPECT_TRUE(queue.reverse());
    EXPECT_EQ(titles(queue), (QStringList{"T1", "T0", "T2"}));
}

TEST(PlayQueue, ReorderingKeepsThePassPlayingTheSameTracks)
{
    QRandomGenerator random(5);
    PlayQueue queue(tracks(8));
    queue.select(3);
    queue.setShuffle(true, random);
    queue.next();
    auto passTitles = [](const PlayQueue& q, const QList<int>& order) {
        QStringList result;
        for (int row : order)
            result.append(q.tracks()[row].title);
        return result;
    };
    const QStringList pass = passTitles(queue, queue.shuffleOrder());
    const QStringList next = passTitles(queue, queue.nextPass());
    const Track current = *queue.current();

    // Randomizing moves rows, but the pass, the next pass and the current item must still name the
    // same tracks in the same order.
    queue.randomize(random);

    EXPECT_EQ(passTitles(queue, queue.shuffleOrder()), pass);
    EXPECT_EQ(passTitles(queue, queue.nextPass()), next);
    EXPECT_EQ(queue.current(), current);
}

TEST(PlayQueue, ShuffleOnPutsTheCurrentRowFirstOnce)
{
    QRandomGenerator random(9);
    PlayQueue queue(tracks(7));
    queue.select(4);
    queue.setShuffle(true, random);
    // Turning shuffle on puts the current row at place 0.
    EXPECT_EQ(queue.shuffleOrder().first(), 4);
    EXPECT_EQ(queue.shufflePosition(), 0);

    const PlayQueue drawn = queue;
    // Turning it on again while it is on draws nothing new.
    queue.setShuffle(true, random);
    EXPECT_EQ(queue, drawn);

    // Turning it off drops the shuffle state but keeps the current row.
    queue.setShuffle(false);
    EXPECT_TRUE(queue.shuffleOrder().isEmpty());
    EXPECT_EQ(queue.shufflePosition(), -1);
    EXPECT_EQ(queue.currentIndex(), 4);
}

TEST(PlayQueue, SelectOutsideTheRowsChangesNothing)
{
    PlayQueue queue(tracks(3));
    queue.select(1);
    const PlayQueue before = queue;
    // Rows 3 and −1 both lie outside three rows.
    queue.select(3);
    queue.select(-1);
    EXPECT_EQ(queue, before);
}

TEST(PlayQueue, AppendingWhileShuffledPlaysLaterInThePass)
{
    QRandomGenerator random(1);
    // One generator runs through all 50 rounds, so each round draws a different pass.
    for (int round = 0; round < 50; ++round) {
        PlayQueue queue(tracks(6));
        queue.select(0);
        queue.setShuffle(true, random);
        queue.next();
        queue.next();
        // Places 0 to 2 of the pass have been played.
        const QList<int> played = queue.shuffleOrder().mid(0, queue.shufflePosition() + 1);

        queue.append(tracks(4));

        // Appended rows go into the unplayed part of the pass, so the played places keep their
        // rows.
        EXPECT_EQ(queue.shuffleOrder().mid(0, queue.shufflePosition() + 1), played);
        EXPECT_TRUE(keepsInvariants(queue));
    }
}

TEST(PlayQueue, RemoveAllKeepsTheSettings)
{
    PlayQueue queue(tracks(4));
    queue.select(2);
    queue.setRepeatMode(RepeatMode::one);
    queue.setShuffle(true);
    queue.removeAll();
    EXPECT_TRUE(queue.tracks().isEmpty());
    EXPECT_EQ(queue.currentIndex(), std::nullopt);
    EXPECT_EQ(queue.repeatMode(), RepeatMode::one);
    EXPECT_TRUE(queue.isShuffled());
    EXPECT_TRUE(keepsInvariants(queue));
}

// Removing an index set in one pass gives exactly what removing its rows one by one, highest
// first, gives.
void removeOneByOne(PlayQueue& queue, const QSet<int>& rows)
{
    // Highest first, so each removal leaves the indices still to remove unchanged.
    QList<int> sorted(rows.begin(), rows.end());
    std::sort(sorted.rbegin(), sorted.rend());
    for (int row : sorted)
        queue.remove(row);
}

QSet<int> randomRows(QRandomGenerator& random, int count)
{
    QSet<int> rows;
    // Up to count + 2 picks among rows −1 to count + 1, so sets often hold rows outside the queue;
    // repeated picks merge.
    const int picks = random.bounded(0, count + 3);
    for (int i = 0; i < picks; ++i)
        rows.insert(random.bounded(-1, count + 2));
    return rows;
}

TEST(PlayQueue, RandomRunsKeepTheInvariants)
{
    // A fixed seed makes any failing run and step reproducible.
    QRandomGenerator random(20240601);
    for (int run = 0; run < 40; ++run) {
        PlayQueue queue(tracks(random.bounded(0, 12)));
        for (int step = 0; step < 300; ++step) {
            const int count = int(queue.tracks().size());
            // There are nineteen operations; next and advanceAfterTrackEnd each fill two cases, so
            // they run twice as often.
            const int operation = random.bounded(0, 19);
            switch (operation) {
            case 0:
                queue.append(tracks(random.bounded(0, 4)));
                break;
            case 1:
                // The row runs from −1 to count, so it may lie outside the queue.
                queue.remove(random.bounded(-1, count + 1));
                break;
            case 2: {
                const QSet<int> rows = randomRows(random, count);
                PlayQueue reference = queue;
                // Removing a whole set must give exactly what removing its rows one by one gives.
                removeOneByOne(reference, rows);
                queue.remove(rows);
                ASSERT_EQ(queue, reference) << "run " << run << " step " << step;
                break;
            }
            case 3:
                queue.crop(randomRows(random, count));
                break;
            case 4:
                // Destinations from −count − 1 to count + 1 reach past both ends.
                queue.move(randomRows(random, count), random.bounded(-count - 1, count + 2));
                break;
            case 5: {
                QList<int> order(count);
                std::iota(order.begin(), order.end(), 0);
                // Reversing a prefix of the identity gives a permutation; a prefix of 0 or 1
                // leaves it the identity.
                std::reverse(order.begin(), order.begin() + random.bounded(0, count + 1));
                queue.reorder(order);
                break;
            }
            case 6:
                queue.sort([](const Track& t) { return t.title; });
                break;
            case 7:
                queue.reverse();
                break;
            case 8:
                queue.randomize(random);
                break;
            case 9:
                // removeAll runs on one pick in 20, so queues mostly keep their rows.
                if (random.bounded(0, 20) == 0)
                    queue.removeAll();
                break;
            case 10:
                queue.select(random.bounded(-1, count + 1));
                break;
            case 11:
            case 12:
                queue.next();
                break;
            case 13:
                queue.previous();
                break;
            case 14:
            case 15:
                queue.advanceAfterTrackEnd();
                break;
            case 16:
                queue.setShuffle(random.bounded(0, 2) == 1, random);
                break;
            case 17:
                queue.setRepeatMode(allRepeatModes[random.bounded(0, 3)]);
                break;
            default:
                // This only reads, and the invariants must still hold afterwards.
                queue.indexAfterCurrentEnds();
                break;
            }
            ASSERT_TRUE(keepsInvariants(queue)) << "run " << run << " step " << step
                                                << " operation " << operation;
        }
    }
}

} // namespace
