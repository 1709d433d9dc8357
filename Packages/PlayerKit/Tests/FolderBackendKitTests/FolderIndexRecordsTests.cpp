// The index records: the summary text, the empty index, content comparison and the playable
// track of a record.
#include "FolderBackendKit/FolderIndex.h"
#include "FolderBackendKit/FolderIndexStatus.h"

#include <gtest/gtest.h>

using namespace FolderBackendKit;

namespace {

// One row of the summary-text table: the four counts handed to FolderIndexSummary and the exact
// text expected back. The fifth summary field, the build date, is passed as 0 in every row, so
// only the counts can change the text.
struct SummaryTextCase {
    qint64 artists, albums, tracks, skipped;
    const char* text;
};

class SummaryText : public testing::TestWithParam<SummaryTextCase> {};

TEST_P(SummaryText, CountsAndWords)
{
    const SummaryTextCase& c = GetParam();
    // The rows pin down the wording rules. {1,1,1,1} gives singular words such as "1 artist" and
    // "1 file skipped". {0,0,0,0} still prints "0 artists, 0 albums, 0 tracks" but drops the
    // skipped part. {2,1,10000,0} shows singular and plural mixed in one line, a large number
    // printed without grouping marks, and no skipped part when that count is zero.
    EXPECT_EQ(FolderIndexSummary({c.artists, c.albums, c.tracks, c.skipped, 0}).text(), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(FolderIndexRecords, SummaryText,
                         testing::Values(SummaryTextCase{0, 0, 0, 0, "0 artists, 0 albums, 0 tracks"},
                                         SummaryTextCase{1, 1, 1, 1, "1 artist, 1 album, 1 track, 1 file skipped"},
                                         SummaryTextCase{12, 40, 512, 3, "12 artists, 40 albums, 512 tracks, 3 files skipped"},
                                         SummaryTextCase{2, 1, 10000, 0, "2 artists, 1 album, 10000 tracks"}));

// Builds a minimal track whose id and relative path both come from the given path, with a fixed
// title, artist, size 10 and date 5. Two records made from the same path therefore have equal
// content, and records from different paths do not.
FolderTrack recordsTrack(const QString& path)
{
    FolderTrack track;
    track.library.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::track, path);
    track.library.title = QStringLiteral("Song");
    track.library.artistName = QStringLiteral("Artist");
    track.relativePath = path;
    track.fileSize = 10;
    track.modified = 5;
    return track;
}

TEST(FolderIndexRecords, EmptyIndexHasVersionOneAndZeroCounts)
{
    // The root given has a ".." segment and a trailing slash, yet the expected root is
    // "/no/folder". So empty() cleans the path as text, and the folder need not exist.
    const FolderIndex index = FolderIndex::empty(QStringLiteral("/no/such/../folder/"));

    EXPECT_EQ(index.version, 1);
    EXPECT_EQ(index.root, "/no/folder");
    EXPECT_TRUE(index.artists.isEmpty() && index.albums.isEmpty() && index.tracks.isEmpty() && index.skipped.isEmpty());
    // The summary's date is taken from the index's own builtAt, so this check compares only the
    // four counts, which must all be zero.
    EXPECT_EQ(index.summary, (FolderIndexSummary{0, 0, 0, 0, index.builtAt}));
    EXPECT_EQ(index.summary.text(), "0 artists, 0 albums, 0 tracks");
}

TEST(FolderIndexRecords, SameContentIgnoresTheBuildDateButEqualityDoesNot)
{
    // The constructor takes version, root, build date, then the artist, album, track and skipped
    // lists. first and second differ only in the date (100 against 200); other differs from first
    // only in its track path.
    const FolderIndex first(1, QStringLiteral("/m"), 100, {}, {}, {recordsTrack("a.mp3")}, {});
    const FolderIndex second(1, QStringLiteral("/m"), 200, {}, {}, {recordsTrack("a.mp3")}, {});
    const FolderIndex other(1, QStringLiteral("/m"), 100, {}, {}, {recordsTrack("b.mp3")}, {});

    EXPECT_TRUE(first.hasSameContent(second));
    // operator== also compares the build date, so first and second differ here, while
    // hasSameContent above ignores the date.
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(first.hasSameContent(other));
    // The summary is derived from the lists passed in: no artists or albums, one track and nothing
    // skipped. Its date is the build date, 100.
    EXPECT_EQ(first.summary, (FolderIndexSummary{0, 0, 1, 0, 100}));
}

TEST(FolderIndexRecords, AudioTrackHasAFreshIdAndZeroForAMissingDuration)
{
    FolderTrack track = recordsTrack("Artist/Album/a.flac");
    track.album = QStringLiteral("Tagged Album");
    track.library.bitrate = 900;

    // audioTrack is called twice on the same record to show that each call makes a new AudioCore
    // id instead of reusing the library id.
    const AudioCore::Track first = track.audioTrack(QStringLiteral("/music"));
    const AudioCore::Track second = track.audioTrack(QStringLiteral("/music"));

    EXPECT_NE(first.id, second.id);
    // recordsTrack sets no library duration, and the expected 0 shows that a missing duration
    // becomes zero.
    EXPECT_EQ(first.duration, 0);
    EXPECT_EQ(first.title, "Song");
    EXPECT_EQ(first.artist, "Artist");
    // The album comes from FolderTrack::album, not from library.albumName, which this record never
    // sets.
    EXPECT_EQ(first.album, std::optional<QString>("Tagged Album"));
    EXPECT_EQ(first.bitrate, std::optional<int>(900));
    // The file path is the root joined to the relative path by one slash: "/music" + "/" +
    // "Artist/Album/a.flac". url() gives the same string.
    EXPECT_EQ(first.source.filePath, "/music/Artist/Album/a.flac");
    EXPECT_EQ(track.url(QStringLiteral("/music")), "/music/Artist/Album/a.flac");
}

TEST(FolderIndexRecords, StatusComparesByCaseAndPayload)
{
    const FolderIndexSummary summary{1, 2, 3, 0, 9};
    // Status equality compares both the case and its payload. The same summary under ready and
    // under indexing is unequal. Indexing with no summary differs from indexing with one. Failed
    // statuses differ by message, and a default-constructed status equals notConnected.
    EXPECT_EQ(FolderIndexStatus::ready(summary), FolderIndexStatus::ready(summary));
    EXPECT_NE(FolderIndexStatus::ready(summary), FolderIndexStatus::indexing(summary));
    EXPECT_NE(FolderIndexStatus::indexing(std::nullopt), FolderIndexStatus::indexing(summary));
    EXPECT_NE(FolderIndexStatus::failed(QStringLiteral("a")), FolderIndexStatus::failed(QStringLiteral("b")));
    EXPECT_EQ(FolderIndexStatus::notConnected(), FolderIndexStatus());
}

} // namespace
