/*
 * Checks how PlayRequest turns a selection in a displayed track list into a play or append
 * request, plus the single-item requests for an album ID.
 */
#include "MusicBackendKit/PlayRequest.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;

namespace {

MediaID trackID(int n)
{
    return MediaID(MediaKind::track, QString::number(n));
}

LibraryTrack track(int n)
{
    return LibraryTrack(trackID(n), "T" + QString::number(n), std::nullopt, "A", std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt);
}

QList<LibraryTrack> tracks(std::initializer_list<int> numbers)
{
    QList<LibraryTrack> list;
    for (int n : numbers)
        list.append(track(n));
    return list;
}

QList<MediaID> ids(std::initializer_list<int> numbers)
{
    QList<MediaID> list;
    for (int n : numbers)
        list.append(trackID(n));
    return list;
}

const MediaID albumID(MediaKind::album, "al");

} // namespace

TEST(PlayRequestTest, PlayBuildsFromTheSelectedRows)
{
    const QList<LibraryTrack> albumView = tracks({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct Case {
        const char* name;
        QSet<MediaID> selection;
        QList<LibraryTrack> list;
        std::optional<MediaID> album;
        std::optional<PlayRequest> expected;
    };
    // Selected IDs are matched against the list and kept in list order; a track listed twice is
    // taken twice, and IDs not in the list are dropped, with no request when nothing matches. When
    // exactly one row matches and an album is given, the whole list is queued from that row (row 4
    // gives replace(4)); otherwise only the matched rows play from 0. Two rows of track 1 count as
    // two rows, so the album rule does not apply.
    const Case cases[] = {
        {"empty selection", {}, albumView, albumID, std::nullopt},
        {"unmatched selection", {trackID(42)}, albumView, albumID, std::nullopt},
        {"one row of an album", {trackID(4)}, albumView, albumID,
         PlayRequest{ids({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), PlayMode::replace(4)}},
        {"one row, no album", {trackID(4)}, albumView, std::nullopt,
         PlayRequest{ids({4}), PlayMode::replace(0)}},
        {"two rows in list order", {trackID(7), trackID(2)}, albumView, albumID,
         PlayRequest{ids({2, 7}), PlayMode::replace(0)}},
        {"a track listed twice", {trackID(1)}, tracks({0, 1, 2, 1}), albumID,
         PlayRequest{ids({1, 1}), PlayMode::replace(0)}},
        {"unmatched ids ignored", {trackID(3), trackID(42)}, albumView, albumID,
         PlayRequest{ids({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), PlayMode::replace(3)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayRequest::play(c.selection, c.list, c.album), c.expected) << c.name;
}

TEST(PlayRequestTest, AppendKeepsListOrder)
{
    const QList<LibraryTrack> list = tracks({5, 6, 7, 8});
    // Append follows the list's order (5, 6, 8), not the selection's, and returns nothing when no
    // row matches.
    EXPECT_EQ(PlayRequest::append({trackID(8), trackID(5), trackID(6)}, list),
              (PlayRequest{ids({5, 6, 8}), PlayMode::append()}));
    EXPECT_EQ(PlayRequest::append({}, list), std::nullopt);
    EXPECT_EQ(PlayRequest::append({trackID(1)}, list), std::nullopt);
}

TEST(PlayRequestTest, AlbumRequestsHoldOneItem)
{
    EXPECT_EQ(PlayRequest::play(albumID), (PlayRequest{{albumID}, PlayMode::replace(0)}));
    EXPECT_EQ(PlayRequest::append(albumID), (PlayRequest{{albumID}, PlayMode::append()}));
}
