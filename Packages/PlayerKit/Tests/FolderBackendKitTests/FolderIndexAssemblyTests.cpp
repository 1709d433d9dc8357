// The assembly over real walks (empty files) with track records made here: dropped albums,
// playing and browsing orders, and the artwork choice.
#include "FolderBackendKit/FolderIndexAssembly.h"
#include "FolderBackendKit/FolderIndexer.h"
#include "FolderBackendKitTestSupport/CountingArtworkProbe.h"
#include "FolderBackendKitTestSupport/FakeTrackLoader.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <deque>

using namespace FolderBackendKit;
using FolderBackendKitTestSupport::CountingArtworkProbe;
using FolderBackendKitTestSupport::FakeTrackLoader;
using FolderBackendKitTestSupport::MusicFolderTree;

namespace {

class FolderIndexAssemblyTest : public testing::Test {
protected:
    // Walks the tree; every job becomes a track with the numbers given by path, except the
    // failed ones, which become skipped files.
    FolderIndex assembled(const QStringList& lines, const QHash<QString, FolderTrackNumbers::Numbers>& numbers = {},
                          const QStringList& failed = {}, const std::optional<FolderIndex>& previous = std::nullopt)
    {
        EXPECT_TRUE(MusicFolderTree::build(folder.path(), lines));
        FolderWalk walk;
        walk.run(folder.path());
        // One slot per walk job; a failed job keeps its null entry, so the assembly sees a gap and
        // no track for it.
        std::vector<const FolderTrack*> tracks(size_t(walk.jobs.size()));
        // Starts from the walk's own skipped files, then adds the failed jobs after them.
        QList<FolderSkippedFile> skipped = walk.skipped;
        for (qsizetype i = 0; i < walk.jobs.size(); ++i) {
            const FolderWalk::Job& job = walk.jobs[i];
            if (failed.contains(job.relativePath)) {
                // A failed job is skipped with the reason "broken", keeping its size and
                // modification time.
                skipped.append({job.relativePath, QStringLiteral("broken"), job.fileSize, job.modified});
                continue;
            }
            // records is a deque, so adding to it never moves earlier tracks and the pointers
            // stored in tracks stay valid.
            tracks[size_t(i)] = &records.emplace_back(FolderIndexer::makeTrack(
                job, FakeTrackLoader::plainTrack(job.relativePath), numbers.value(job.relativePath)));
        }
        // previous passes an earlier index, so the assembly can keep its artwork choices.
        return FolderIndexAssembly::assemble(walk, tracks, skipped, folder.path(), previous, probe.probe());
    }
    static QStringList paths(const FolderIndex& index)
    {
        QStringList list;
        for (const FolderTrack& track : index.tracks)
            list.append(track.relativePath);
        return list;
    }
    static QStringList titles(const FolderIndex& index)
    {
        QStringList list;
        for (const auto& album : index.albums)
            list.append(album.title);
        return list;
    }
    static QStringList names(const FolderIndex& index)
    {
        QStringList list;
        for (const auto& artist : index.artists)
            list.append(artist.name);
        return list;
    }
    static std::optional<QString> artworkOf(const std::optional<MusicBackendKit::ArtworkRef>& ref)
    {
        return ref ? std::optional(ref->rawValue) : std::nullopt;
    }

    TestSupport::TemporaryFolder folder;
    CountingArtworkProbe probe;
    std::deque<FolderTrack> records; // the tracks made, which the assembly copies
};

TEST_F(FolderIndexAssemblyTest, AnAlbumWhoseFilesAllFailedIsDropped)
{
    // Lost's only album fails completely, as does Kept/Gone, so both drop out, along with the
    // artist Lost. Kept/Here keeps c.mp3 alone.
    const FolderIndex index = assembled({"Lost/Album/a.mp3", "Kept/Gone/b.mp3", "Kept/Here/c.mp3", "Kept/Here/d.mp3"}, {},
                                        {"Lost/Album/a.mp3", "Kept/Gone/b.mp3", "Kept/Here/d.mp3"});

    EXPECT_EQ(names(index), QStringList{"Kept"});
    EXPECT_EQ(titles(index), QStringList{"Here"});
    EXPECT_EQ(index.albums[0].trackCount, 1);
    EXPECT_EQ(index.skipped.size(), 3);
    // The counts match the one artist, album and track left and the three skipped files.
    EXPECT_EQ(index.summary, (FolderIndexSummary{1, 1, 1, 3, index.builtAt}));
}

TEST_F(FolderIndexAssemblyTest, TracksInPlayingOrder)
{
    // The numbers map gives tag numbers by path. m and n both carry 1, so path order puts m first.
    // 2 x and 10 x sort by the numbers in their names, with 10 x ignoring its empty tag numbers.
    // The CD 1 folder comes after, where b's number 1 puts it before a.
    const FolderIndex index = assembled({"A/Album/10 x.mp3", "A/Album/2 x.mp3", "A/Album/n.mp3", "A/Album/m.mp3",
                                         "A/Album/CD 1/a.mp3", "A/Album/CD 1/b.mp3"},
                                        {{"A/Album/n.mp3", {1, std::nullopt}},
                                         {"A/Album/m.mp3", {1, std::nullopt}},
                                         {"A/Album/CD 1/b.mp3", {1, std::nullopt}},
                                         {"A/Album/10 x.mp3", {std::nullopt, std::nullopt}}});

    // "10 x" and "2 x" take file numbers 10 and 2 from their names.
    EXPECT_EQ(paths(index), (QStringList{"A/Album/m.mp3", "A/Album/n.mp3", "A/Album/2 x.mp3", "A/Album/10 x.mp3",
                                         "A/Album/CD 1/b.mp3", "A/Album/CD 1/a.mp3"}));
}

TEST_F(FolderIndexAssemblyTest, UnnumberedTracksComeLastInPathOrder)
{
    // Only y carries a number, so it comes first. The x files count as unnumbered and follow in
    // natural path order, so "x 2" comes before "x 10".
    const FolderIndex index = assembled({"A/Album/x 10.mp3", "A/Album/x 2.mp3", "A/Album/y.mp3"},
                                        {{"A/Album/y.mp3", {5, std::nullopt}}});
    EXPECT_EQ(paths(index), (QStringList{"A/Album/y.mp3", "A/Album/x 2.mp3", "A/Album/x 10.mp3"}));
}

TEST_F(FolderIndexAssemblyTest, AlbumsAndArtistsInBrowsingOrder)
{
    // The Lanterns sorts under Lanterns, between Abba and Mars. The loose root file makes an
    // Unknown Artist that comes last. Abba's albums are First, dated 1999 from its "(1999)"
    // suffix, then Second, dated from its "2003 - " prefix, then Live with no year, then Singles,
    // which holds the loose single.mp3.
    const FolderIndex index = assembled({"Loose.mp3", "Zed/Z/a.mp3", "Mars/M/a.mp3", "The Lanterns/L/a.mp3",
                                         "Abba/Live/a.mp3", "Abba/2003 - Second/a.mp3", "Abba/First (1999)/a.mp3",
                                         "Abba/single.mp3"});

    EXPECT_EQ(names(index), (QStringList{"Abba", "The Lanterns", "Mars", "Zed", "Unknown Artist"}));
    EXPECT_EQ(titles(index), (QStringList{"First", "Second", "Live", "Singles", "L", "M", "Z", "Unknown Album"}));
    EXPECT_EQ(index.artists[1].sortName, std::optional<QString>("Lanterns"));
    EXPECT_EQ(index.albums[0].year, 1999);
    EXPECT_EQ(index.albums[0].artistName, std::optional<QString>("Abba"));
    EXPECT_EQ(paths(index).last(), "Loose.mp3");
}

TEST_F(FolderIndexAssemblyTest, ArtworkFromCoversElseProbedOnceInWalkOrder)
{
    // The probe reports a picture for A/B/1.mp3 only.
    probe.setPicture(QStringLiteral("B/1.mp3"));
    const FolderIndex index = assembled({"A/A1/1.mp3", "A/A1/cover.jpg", "A/B/1.mp3", "A/B/2.mp3", "A/C/1.mp3",
                                         "Z/First/1.mp3", "Z/Second/1.mp3", "Z/Second/folder.png"});

    // Only albums without a cover file are probed, each once through its first file, in walk
    // order. A1 has cover.jpg and Z/Second has folder.png, so neither is probed, and A/B/2.mp3 is
    // never probed.
    EXPECT_EQ(probe.calls(), (QStringList{folder.filePath("A/B/1.mp3"), folder.filePath("A/C/1.mp3"),
                                          folder.filePath("Z/First/1.mp3")}));
    EXPECT_EQ(artworkOf(index.albums[0].artwork), std::optional<QString>("file:A/A1/cover.jpg"));
    EXPECT_EQ(artworkOf(index.albums[1].artwork), std::optional<QString>("embedded:A/B/1.mp3"));
    // The album's embedded picture is given to its other tracks too: tracks[2] is A/B/2.mp3.
    EXPECT_EQ(artworkOf(index.tracks[2].library.artwork), std::optional<QString>("embedded:A/B/1.mp3"));
    EXPECT_EQ(artworkOf(index.albums[2].artwork), std::nullopt);
    // An artist takes the artwork of its first album.
    EXPECT_EQ(artworkOf(index.artists[0].artwork), std::optional<QString>("file:A/A1/cover.jpg"));
    // Z's first album has none, so Z has none, though Second has a cover.
    EXPECT_EQ(artworkOf(index.artists[1].artwork), std::nullopt);
}

TEST_F(FolderIndexAssemblyTest, APreviousChoiceStandsWhileTheFirstFileIsUnchanged)
{
    // The first assembly takes Covered's cover file and probes Plain once, finding no picture
    // because none is set yet.
    const FolderIndex first = assembled({"A/Covered/1.mp3", "A/Covered/cover.jpg", "A/Plain/1.mp3"});
    ASSERT_EQ(artworkOf(first.albums[0].artwork), std::optional<QString>("file:A/Covered/cover.jpg"));
    ASSERT_EQ(probe.calls().size(), 1);

    // With the cover deleted and Plain now holding a picture, reassembling the unchanged tree
    // against first keeps both old choices and does not probe again.
    ASSERT_TRUE(QFile::remove(folder.filePath("A/Covered/cover.jpg")));
    probe.setPicture(QStringLiteral("Plain/1.mp3"));
    const FolderIndex second = assembled({}, {}, {}, first);

    EXPECT_EQ(artworkOf(second.albums[0].artwork), std::optional<QString>("file:A/Covered/cover.jpg"));
    EXPECT_EQ(artworkOf(second.albums[1].artwork), std::nullopt);
    EXPECT_EQ(probe.calls().size(), 1);

    // Without a previous index, Plain is probed anew and now gets its embedded picture.
    const FolderIndex fresh = assembled({});
    EXPECT_EQ(artworkOf(fresh.albums[1].artwork), std::optional<QString>("embedded:A/Plain/1.mp3"));
}

TEST_F(FolderIndexAssemblyTest, SkippedFilesInPathOrder)
{
    // Skipped files sort in natural order, so "track 2" comes before "track 10", whatever the walk
    // order.
    const FolderIndex index = assembled({"A/Album/track 10.mp3", "A/Album/track 2.mp3", "A/Album/ok.mp3"}, {},
                                        {"A/Album/track 10.mp3", "A/Album/track 2.mp3"});
    ASSERT_EQ(index.skipped.size(), 2);
    EXPECT_EQ(index.skipped[0].relativePath, "A/Album/track 2.mp3");
    EXPECT_EQ(index.skipped[1].relativePath, "A/Album/track 10.mp3");
}

TEST_F(FolderIndexAssemblyTest, CancellationEndsTheAssembly)
{
    ASSERT_TRUE(MusicFolderTree::build(folder.path(), {"A/Album/a.mp3"}));
    FolderWalk walk;
    walk.run(folder.path());
    // The single track is made directly, and the pointer vector points at this local copy.
    const FolderTrack track = FolderIndexer::makeTrack(walk.jobs[0], FakeTrackLoader::plainTrack("a.mp3"), {});
    const std::vector<const FolderTrack*> tracks{&track};
    Support::CancellationSource source;
    source.cancel();
    // The token is cancelled before the call, so assemble throws instead of returning an index.
    EXPECT_THROW(FolderIndexAssembly::assemble(walk, tracks, {}, folder.path(), std::nullopt, probe.probe(), source.token()),
                 Support::CancelledError);
}

} // namespace
