// Indexing passes over real folders (empty files: the audio test decides by name) with the fake
// loader: reuse, failures, bounded reads, cancellation, the log line and the track records.
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderIndexer.h"
#include "FolderBackendKitTestSupport/CountingArtworkProbe.h"
#include "FolderBackendKitTestSupport/FakeTrackLoader.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace FolderBackendKit;
using FolderBackendKitTestSupport::CountingArtworkProbe;
using FolderBackendKitTestSupport::FakeTrackLoader;
using FolderBackendKitTestSupport::MusicFolderTree;

namespace {

// Each test gets its own temporary folder with "Music" as the root, a fake loader that counts
// reads per file name, and a counting artwork probe. indexer() makes a new FolderIndexer over the
// same loader on every call, so loader counts add up across all builds in one test.
class FolderIndexerTest : public testing::Test {
protected:
    QString root() const { return folder.filePath(QStringLiteral("Music")); }
    void tree(const QStringList& lines) { ASSERT_TRUE(MusicFolderTree::build(root(), lines)); }
    FolderIndexer indexer(int maxConcurrent = 4) const { return FolderIndexer(loader.loader(), maxConcurrent, probe.probe()); }
    // An empty `at` indexes root(); a non-empty path lets a test index through a link or a missing
    // folder. runTask drives the build coroutine until it finishes.
    FolderIndex build(const std::optional<FolderIndex>& previous = std::nullopt, const QString& at = {})
    {
        return TestSupport::runTask(indexer().build(at.isEmpty() ? root() : at, previous));
    }

    TestSupport::TemporaryFolder folder;
    FakeTrackLoader loader;
    CountingArtworkProbe probe;
};

TEST_F(FolderIndexerTest, UnchangedFilesAreReusedByPathSizeAndDate)
{
    tree({"A/Album/a.mp3", "A/Album/b.mp3", "A/Album/c.mp3", "A/Album/d.mp3"});
    const FolderIndex first = build();
    ASSERT_EQ(first.tracks.size(), 4);
    ASSERT_EQ(loader.calls(), 4);

    FolderIndex previous = first;
    // These shifts trace the date tolerance. b's +0.0005 still counts as unchanged, so b is reused
    // and read once. c's +0.001 counts as changed, so c is read again. Any size change forces a
    // read, as for d. The expected total is two reused and two read.
    previous.tracks[1].modified += 0.0005;
    previous.tracks[2].modified += 0.001;
    previous.tracks[3].fileSize += 1;
    TestSupport::LogCapture log;
    const FolderIndex second = build(previous);

    EXPECT_EQ(loader.calls("a.mp3"), 1);
    EXPECT_EQ(loader.calls("b.mp3"), 1);
    EXPECT_EQ(loader.calls("c.mp3"), 2);
    EXPECT_EQ(loader.calls("d.mp3"), 2);
    // A reused file keeps the previous record as it was, including the date that was shifted in
    // previous.
    EXPECT_EQ(second.tracks[1], previous.tracks[1]);
    EXPECT_TRUE(log.contains(QStringLiteral("reused 2, read 2,"))) << log.lines().join(u'\n').toStdString();
    // Rebuilding from the unaltered first index reads nothing: the total stays 6, that is 4 + 2.
    // The track list is shared with first, yet == is false because the new pass has its own build
    // date.
    const FolderIndex unchanged = build(first);
    EXPECT_TRUE(unchanged.hasSameContent(first));
    EXPECT_FALSE(unchanged == first);
    EXPECT_EQ(unchanged.tracks.constData(), first.tracks.constData()); // one list, not a copy
    EXPECT_EQ(loader.calls(), 6);
}

TEST_F(FolderIndexerTest, APreviousIndexOfAnotherRootIsIgnoredOneThroughALinkIsUsed)
{
    tree({"A/Album/a.mp3"});
    const FolderIndex first = build();
    // The link gives a second path to the same folder. It tests that a previous index is matched
    // by its resolved root, not by the text of the path.
    ASSERT_TRUE(QFile::link(root(), folder.filePath(QStringLiteral("Link"))));

    FolderIndex foreign = first;
    foreign.root = folder.filePath(QStringLiteral("Other"));
    // A previous index whose root is another folder is ignored, so a.mp3 is read a second time (2
    // calls).
    build(foreign);
    EXPECT_EQ(loader.calls(), 2);

    // Built through the link, the previous index still matches, so nothing is read. The result's
    // root is the resolved path, not the link path.
    const FolderIndex throughLink = build(first, folder.filePath(QStringLiteral("Link")));
    EXPECT_EQ(loader.calls(), 2);
    EXPECT_EQ(throughLink.root, FolderIndexCache::resolvedRootPath(root()));
}

TEST_F(FolderIndexerTest, AFailedReadIsSkippedThenKeptUntilTheFileChanges)
{
    tree({"A/Album/x.mp3", "A/Album/y.mp3"});
    // The fake loader fails for x.mp3 with this message, which becomes the skip reason and the log
    // text.
    loader.setError(QStringLiteral("x.mp3"), QStringLiteral("This file is not a supported audio file."));
    FolderIndex first;
    {
        TestSupport::LogCapture log;
        first = build();
        EXPECT_TRUE(log.contains(QStringLiteral("Skipping x.mp3: This file is not a supported audio file.")));
    }
    ASSERT_EQ(first.skipped.size(), 1);
    EXPECT_EQ(first.skipped[0].reason, "This file is not a supported audio file.");
    // The tree's files are empty, so the size is 0. The date is recorded, so a later pass can tell
    // whether the file changed.
    EXPECT_EQ(first.skipped[0].fileSize, 0);
    EXPECT_TRUE(first.skipped[0].modified);

    TestSupport::LogCapture log;
    // The skip entry is kept while x.mp3's size and date match. It is not read or logged again.
    // With two files and zero reads, both are counted as reused.
    const FolderIndex second = build(first);
    EXPECT_EQ(second.skipped, first.skipped);
    EXPECT_EQ(loader.calls("x.mp3"), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("Skipping x.mp3")));
    EXPECT_TRUE(log.contains(QStringLiteral("skipped 1, reused 2, read 0,")));
}

// A file an earlier pass took as audio stays audio while it is unchanged, without the audio
// test (here a name the test refuses); once its date moves, the test decides again.
TEST_F(FolderIndexerTest, AnUnchangedTrackIsAudioWithoutTheAudioTest)
{
    tree({"A/Album/a.mp3", "A/Album/b.dat"});
    const QString dat = root() + QStringLiteral("/A/Album/b.dat");
    // A fixed date with nanoseconds, so the record made below with FolderDates::fromUnix from the
    // same numbers matches the file's date exactly.
    ASSERT_TRUE(MusicFolderTree::setModified(dat, 1700000000, 250000000));
    const FolderIndex first = build();
    ASSERT_EQ(first.tracks.size(), 1);
    ASSERT_EQ(first.skipped.size(), 1);

    FolderIndex previous = first;
    // Builds a previous record for b.dat by copying a.mp3's record and giving it b.dat's path, id
    // and date. Skipped is cleared, so the previous index claims b.dat as a track.
    FolderTrack read = first.tracks[0];
    read.relativePath = QStringLiteral("A/Album/b.dat");
    read.library.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::track, read.relativePath);
    read.modified = FolderDates::fromUnix(1700000000, 250000000);
    previous.tracks.append(read);
    previous.skipped.clear();
    const FolderIndex second = build(previous);
    ASSERT_EQ(second.tracks.size(), 2);
    EXPECT_EQ(second.tracks[1].relativePath, "A/Album/b.dat");
    EXPECT_TRUE(second.skipped.isEmpty());
    // b.dat is taken over from the previous index as a track without the loader ever being called
    // for it.
    EXPECT_EQ(loader.calls("b.dat"), 0);

    // Once the date moves one second, the record no longer matches. The name test then refuses
    // .dat before any read, so the loader count for b.dat stays 0.
    ASSERT_TRUE(MusicFolderTree::setModified(dat, 1700000001, 250000000));
    const FolderIndex changed = build(previous);
    EXPECT_EQ(changed.tracks.size(), 1);
    ASSERT_EQ(changed.skipped.size(), 1);
    EXPECT_EQ(changed.skipped[0].reason, "not an audio file");
    EXPECT_EQ(loader.calls("b.dat"), 0);
}

TEST_F(FolderIndexerTest, AFolderWithoutAudioCountsOnlyItsSkippedFiles)
{
    // Four non-audio files, but the expected count shows only two of them are reported as skipped.
    // The test fixes the count, not which two.
    tree({"a.docx", "b.pdf", "A/Album/c.xyz", "A/Album/cover.jpg"});
    TestSupport::LogCapture log;

    const FolderIndex index = build();

    EXPECT_TRUE(index.artists.isEmpty() && index.albums.isEmpty() && index.tracks.isEmpty());
    EXPECT_EQ(index.skipped.size(), 2);
    // The log's counts read artists/albums/tracks, followed by skipped, reused and read.
    EXPECT_TRUE(log.contains(QStringLiteral("counts: 0/0/0, skipped 2, reused 0, read 0, ")));
    EXPECT_EQ(index.summary, (FolderIndexSummary{0, 0, 0, 2, index.builtAt}));
}

TEST_F(FolderIndexerTest, MaxConcurrentBelowOneActsAsOne)
{
    // A maxConcurrent of zero or below is clamped to 1. The run below then never has more than one
    // read in flight.
    EXPECT_EQ(indexer(0).maxConcurrent(), 1);
    EXPECT_EQ(indexer(-3).maxConcurrent(), 1);
    tree({"A/Album/a.mp3", "A/Album/b.mp3", "A/Album/c.mp3"});
    TestSupport::runTask(indexer(0).build(root(), std::nullopt));
    EXPECT_EQ(loader.peakInFlight(), 1);
    EXPECT_EQ(loader.calls(), 3);
}

TEST_F(FolderIndexerTest, AtMostFourReadsInFlightEachFileReadOnce)
{
    QStringList lines;
    // The files are named "1 x.mp3" through "10 x.mp3".
    for (int i = 1; i <= 10; ++i)
        lines.append(QStringLiteral("A/Album/%1 x.mp3").arg(i));
    tree(lines);
    // hold() makes the fake loader block every read until release(), so the number of reads in
    // flight can be watched.
    loader.hold();

    auto building = indexer(4).build(root(), std::nullopt);
    ASSERT_TRUE(loader.waitUntilInFlight(4));
    // Running queued work while the four reads are blocked still leaves 4 calls, so no fifth read
    // starts until a slot frees.
    TestSupport::runPending();
    EXPECT_EQ(loader.calls(), 4);
    loader.release();
    const FolderIndex index = TestSupport::runTask(std::move(building));

    EXPECT_EQ(loader.peakInFlight(), 4);
    EXPECT_EQ(index.tracks.size(), 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(loader.calls(QStringLiteral("%1 x.mp3").arg(i)), 1);
    // A plain character sort would place "10 x.mp3" second, right after "1 x.mp3". The expected
    // order puts it last, so tracks are ordered by number.
    EXPECT_EQ(index.tracks[0].relativePath, "A/Album/1 x.mp3");
    EXPECT_EQ(index.tracks[9].relativePath, "A/Album/10 x.mp3");
}

TEST_F(FolderIndexerTest, CancellingWaitsForTheReadsInFlightAndGivesNoIndex)
{
    tree({"A/Album/a.mp3", "A/Album/b.mp3", "A/Album/c.mp3", "A/Album/d.mp3", "A/Album/e.mp3"});
    loader.hold();
    Support::CancellationSource source;

    // Two reads may run at once, and the pass is cancelled while both are held.
    auto building = indexer(2).build(root(), std::nullopt, source.token());
    ASSERT_TRUE(loader.waitUntilInFlight(2));
    source.cancel();
    loader.release();

    // After release, the pass ends in CancelledError. Two calls and zero in flight show that no
    // new read started after cancelling and that both running reads finished before the task
    // ended.
    EXPECT_THROW(TestSupport::runTask(std::move(building)), Support::CancelledError);
    EXPECT_EQ(loader.calls(), 2);
    EXPECT_EQ(loader.inFlight(), 0);
}

TEST_F(FolderIndexerTest, AnUnreadableFolderFailsThePass)
{
    // A folder that does not exist makes the pass throw MusicBackendError instead of returning an
    // empty index.
    EXPECT_THROW(build(std::nullopt, folder.filePath(QStringLiteral("Missing"))), MusicBackendKit::MusicBackendError);
}

// --- makeTrack ---------------------------------------------------------------------------------

struct MakeTrackCase {
    // Used as the test's name through the name generator at the end of the instantiation.
    const char* id;
    const char* relativePath;
    const char* title; // what the loader gave
    // The numbers the tags gave, passed to makeTrack as its third argument.
    std::optional<qint64> metadataTrack;
    std::optional<qint64> metadataDisc;
    // The disc number the walk took from a folder, set on the job.
    std::optional<qint64> folderDisc;
    const char* expectedTitle;
    std::optional<qint64> expectedTrack;
    std::optional<qint64> expectedDisc;
};

class MakeTrack : public testing::TestWithParam<MakeTrackCase> {};

TEST_P(MakeTrack, TitleAndNumbers)
{
    const MakeTrackCase& c = GetParam();
    FolderWalk::Job job;
    job.relativePath = QString::fromUtf8(c.relativePath);
    job.disc = c.folderDisc;
    // plainTrack gives a loader result for the path, and its title is then replaced by the case's
    // loader title.
    AudioCore::Track track = FakeTrackLoader::plainTrack(job.relativePath);
    track.title = QString::fromUtf8(c.title);

    const FolderTrack made = FolderIndexer::makeTrack(job, track, {c.metadataTrack, c.metadataDisc});

    EXPECT_EQ(made.library.title, QString::fromUtf8(c.expectedTitle));
    EXPECT_EQ(made.library.trackNumber, c.expectedTrack);
    EXPECT_EQ(made.library.discNumber, c.expectedDisc);
}

// Traced rows: "07 - Song" becomes title "Song" with track 7, but a metadata track of 3 wins over
// the 7. A bare "07", a four-digit "1999", or a rest of only spaces keeps the whole title and
// gives no number. "5_ Song " keeps its trailing space. A title without a leading number, such as
// "Real Title", gives no number even though the file name starts with 03. A line break keeps the
// title whole. A disc folder's 2 beats the metadata disc 1.
INSTANTIATE_TEST_SUITE_P(
    FolderIndexer, MakeTrack,
    testing::Values(
        MakeTrackCase{"fileNumber", "A/B/07 - Song.flac", "07 - Song", {}, {}, {}, "Song", 7, {}},
        MakeTrackCase{"metadataNumberWins", "A/B/07 - Song.flac", "07 - Song", 3, {}, {}, "Song", 3, {}},
        MakeTrackCase{"digitsOnly", "A/B/07.flac", "07", {}, {}, {}, "07", {}, {}},
        MakeTrackCase{"fourDigits", "A/B/1999 - Song.flac", "1999 - Song", {}, {}, {}, "1999 - Song", {}, {}},
        MakeTrackCase{"onlySpacesLeft", "A/B/12 -   .flac", "12 -   ", {}, {}, {}, "12 -   ", {}, {}},
        MakeTrackCase{"restKeptUntrimmed", "A/B/5_ Song .flac", "5_ Song ", {}, {}, {}, "Song ", 5, {}},
        MakeTrackCase{"metadataTitle", "A/B/03 Song.mp3", "Real Title", {}, {}, {}, "Real Title", {}, {}},
        MakeTrackCase{"lineBreak", "A/B/03 a\nb.mp3", "03 a\nb", {}, {}, {}, "03 a\nb", {}, {}},
        MakeTrackCase{"discFolderWins", "A/B/Disc 2/a.mp3", "a", {}, 1, 2, "a", {}, 2},
        MakeTrackCase{"metadataDisc", "A/B/a.mp3", "a", {}, 1, {}, "a", {}, 1}),
    [](const testing::TestParamInfo<MakeTrackCase>& info) { return std::string(info.param.id); });

// The job carries what the walk derived: the artist and album ids and names, the size and the
// date.
TEST(FolderIndexerRecord, NamesIdsAndAlbumText)
{
    FolderWalk::Job job;
    // The path spells "e" followed by a combining accent, while the expected id has the single
    // precomposed character. The id is normalized; relativePath keeps the original form.
    job.relativePath = QStringLiteral("A/B/Cafe\u0301.mp3");
    job.artistID = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::artist, QStringLiteral("A"));
    job.artistName = QStringLiteral("A");
    job.albumID = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::album, QStringLiteral("A/B"));
    job.albumTitle = QStringLiteral("B");
    job.fileSize = 42;
    job.modified = 3.5;
    AudioCore::Track track = FakeTrackLoader::plainTrack(job.relativePath);

    const FolderTrack plain = FolderIndexer::makeTrack(job, track, {});
    EXPECT_EQ(plain.library.id.rawValue, QStringLiteral("A/B/Caf\u00e9.mp3"));
    EXPECT_EQ(plain.relativePath, job.relativePath);
    EXPECT_EQ(plain.library.artistName, "A");
    EXPECT_EQ(plain.library.artistID, job.artistID);
    EXPECT_EQ(plain.library.albumName, std::optional<QString>("B"));
    EXPECT_EQ(plain.album, std::optional<QString>("B"));
    // The duration 1 is whatever plainTrack set, carried into the library record.
    EXPECT_EQ(plain.library.duration, std::optional<double>(1));
    EXPECT_EQ(plain.fileSize, 42);
    EXPECT_EQ(plain.modified, 3.5);

    // The loader's artist replaces the display name but not the folder's artist id. The loader's
    // album goes to FolderTrack::album, while library.albumName stays the folder title "B".
    track.artist = QStringLiteral("Guest");
    track.album = QStringLiteral("Tagged");
    const FolderTrack tagged = FolderIndexer::makeTrack(job, track, {});
    EXPECT_EQ(tagged.library.artistName, "Guest");
    EXPECT_EQ(tagged.library.artistID, job.artistID);
    EXPECT_EQ(tagged.library.albumName, std::optional<QString>("B"));
    EXPECT_EQ(tagged.album, std::optional<QString>("Tagged"));
}

} // namespace
