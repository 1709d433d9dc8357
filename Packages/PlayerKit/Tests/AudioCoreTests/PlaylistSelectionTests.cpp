// The playlist window's selection rules and the sort keys.
#include "AudioCore/Import/PlaylistSelection.h"
#include "AudioCore/Import/PlaylistSortKey.h"
#include "AudioCore/Track.h"

#include <gtest/gtest.h>

using namespace AudioCore;

namespace {

// Each track gets a distinct id, since the selection records ids rather than rows.
QList<Track> tracks(int count)
{
    QList<Track> list;
    for (int i = 0; i < count; ++i) {
        Track track;
        track.id = QUuid::createUuid();
        list.append(track);
    }
    return list;
}

QSet<int> rows(std::initializer_list<int> values)
{
    return QSet<int>(values.begin(), values.end());
}

TEST(PlaylistSelection, ClicksAndShiftClicks)
{
    const QList<Track> list = tracks(8);
    PlaylistSelection selection;
    // With no anchor yet, a shift-click has nothing to extend from and changes nothing.
    selection.shiftClick(3, list);
    EXPECT_EQ(selection, PlaylistSelection{});

    selection.click(2, list);
    selection.shiftClick(5, list);
    EXPECT_EQ(selection.indices(list), rows({2, 3, 4, 5}));
    EXPECT_EQ(selection.anchor, 2);
    // A shift-click replaces the previous range rather than adding to it, and the anchor stays at
    // 2.
    selection.shiftClick(0, list);
    EXPECT_EQ(selection.indices(list), rows({0, 1, 2}));

    selection.commandClick(1, list); // deselects, anchors at 1
    EXPECT_EQ(selection.indices(list), rows({0, 2}));
    EXPECT_EQ(selection.anchor, 1);
    selection.shiftClick(3, list);
    EXPECT_EQ(selection.indices(list), rows({1, 2, 3}));

    selection.click(3, list);
    // Clearing keeps the anchor, so the next shift-click still ranges from row 3.
    selection.selectNone();
    EXPECT_EQ(selection.anchor, 3);
    selection.shiftClick(1, list);
    EXPECT_EQ(selection.indices(list), rows({1, 2, 3}));
}

// Rows -1 and 3 in a three-row list leave ids and anchor untouched for every kind of click.
TEST(PlaylistSelection, RowsOutsideTheListChangeNothing)
{
    const QList<Track> list = tracks(3);
    PlaylistSelection selection;
    selection.click(1, list);
    const PlaylistSelection before = selection;
    for (int row : {-1, 3}) {
        selection.click(row, list);
        selection.commandClick(row, list);
        selection.shiftClick(row, list);
        EXPECT_EQ(selection, before) << row;
    }
    // A shift-click from an anchor past the end also leaves the ids alone.
    selection.anchor = 7; // an anchor outside the list
    selection.shiftClick(0, list);
    EXPECT_EQ(selection.ids, before.ids);
}

TEST(PlaylistSelection, SelectAllAndInvert)
{
    const QList<Track> list = tracks(4);
    PlaylistSelection selection;
    selection.click(1, list);
    selection.selectAll(list);
    EXPECT_EQ(selection.indices(list), rows({0, 1, 2, 3}));
    EXPECT_EQ(selection.anchor, 1);
    selection.invert(list);
    EXPECT_TRUE(selection.ids.isEmpty());
    selection.invert(list);
    EXPECT_EQ(selection.indices(list), rows({0, 1, 2, 3}));

    selection.click(0, list);
    // invert flips only the shown rows, so this id for a track not in the list is dropped, leaving
    // three ids.
    selection.ids.insert(QUuid::createUuid()); // a track no longer shown
    selection.invert(list);
    EXPECT_EQ(selection.indices(list), rows({1, 2, 3}));
    EXPECT_EQ(selection.ids.size(), 3);
}

TEST(PlaylistSelection, Pruning)
{
    QList<Track> list = tracks(5);
    PlaylistSelection selection;
    selection.click(1, list);
    selection.commandClick(3, list);
    list.removeAt(3); // a selected track goes
    // The removed row held the anchor, so pruning clears it along with that row's id.
    selection.prune(list);
    EXPECT_EQ(selection.ids, QSet<QUuid>{list[1].id});
    EXPECT_EQ(selection.anchor, std::nullopt);

    selection.click(2, list);
    list.removeAt(0); // only unselected rows go: the anchor keeps its number
    selection.prune(list);
    EXPECT_EQ(selection.anchor, 2);
    selection.click(2, list); // the last row
    list.removeAt(0);
    selection.prune(list);
    // The track kept in the selection is now at row 1.
    EXPECT_EQ(selection.anchor, std::nullopt); // no longer below the row count
    EXPECT_EQ(selection.indices(list), rows({1}));
}

// Row 3 repeats row 0's track, so selecting either row selects both, and toggling either deselects
// both.
TEST(PlaylistSelection, OneIdOnTwoRows)
{
    QList<Track> list = tracks(3);
    list.append(list[0]);
    PlaylistSelection selection;
    selection.commandClick(3, list);
    EXPECT_EQ(selection.indices(list), rows({0, 3}));
    EXPECT_TRUE(selection.contains(list[0]));
    selection.commandClick(0, list);
    EXPECT_TRUE(selection.indices(list).isEmpty());
}

TEST(PlaylistSortKey, FileNameAndPath)
{
    Track track;
    track.source = Track::Source{QStringLiteral("/Music/A/01 Song.mp3")};
    EXPECT_EQ(PlaylistSortKey::fileName(track), "01 Song.mp3");
    EXPECT_EQ(PlaylistSortKey::path(track), "/Music/A/01 Song.mp3");
}

} // namespace
