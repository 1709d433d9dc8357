// Playlist expansion over real files in a temporary folder: order and hints, cycles, the depth,
// read and entry limits, unreadable, non-regular and oversized playlists, streams and folders
// that carry a playlist extension.
#include "AudioCore/Import/LocalTrackLoader.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace AudioCore;
using Item = LocalTrackLoader::ExpandedItem;
using Hint = LocalTrackLoader::PlaylistHint;

namespace {

// Paths are built inside a temporary folder. plain is an item handed in directly (no hint), hinted
// is an item that came from a playlist (hint defaults to empty), and skipped pairs a path with its
// reason.
class PlaylistExpansion : public testing::Test {
protected:
    QString write(const QString& name, const QByteArray& text) const { return folder.write(name, text); }
    QString path(const QString& name) const { return folder.filePath(name); }
    Item plain(const QString& name) const { return {path(name), std::nullopt}; }
    Item hinted(const QString& name, Hint hint = {}) const { return {path(name), hint}; }
    SkippedFile skipped(const QString& name, const char* reason) const { return {path(name), reason}; }

    TestSupport::TemporaryFolder folder;
};

TEST_F(PlaylistExpansion, ReplacesPlaylistsInPlaceWithHints)
{
    write("list.m3u", "#EXTINF:7,Bee\nb.mp3\n#EXTINF:9,Nested\nsub.m3u\nd.mp3\n");
    write("sub.m3u", "c.mp3\n");
    TestSupport::LogCapture log;

    // Arguments are the handed paths, the read limit and the entry limit. list.m3u is replaced in
    // place by its entries, with sub.m3u expanded inside it. The EXTINF before a line attaches
    // only to that line: b gets ("Bee", 7), while the EXTINF before sub.m3u reaches none of sub's
    // entries. The log counts b, sub.m3u and d as list's 3 entries.
    const auto expansion = LocalTrackLoader::expandPlaylists({path("a.mp3"), path("list.m3u"), path("e.mp3")}, 256, 100000);

    const QList<Item> expected{plain("a.mp3"), hinted("b.mp3", {QStringLiteral("Bee"), 7}), hinted("c.mp3"),
                               hinted("d.mp3"), plain("e.mp3")};
    EXPECT_EQ(expansion.items, expected);
    EXPECT_TRUE(expansion.skipped.isEmpty());
    EXPECT_TRUE(log.contains("co.quorbel.tavlen.LocalTrackLoader: Playlist list.m3u: 3 entries"));
    EXPECT_TRUE(log.contains("co.quorbel.tavlen.LocalTrackLoader: Playlist sub.m3u: 1 entries"));
}

TEST_F(PlaylistExpansion, CutsCyclesButNotRepeats)
{
    // self.m3u names itself, a.m3u and b.m3u name each other, and alias.m3u is a symlink to
    // self.m3u.
    write("self.m3u", "x.mp3\n./self.m3u\ny.mp3\n");
    write("a.m3u", "b.m3u\n");
    write("b.m3u", "a.m3u\nz.mp3\n");
    write("p1.m3u", "shared.m3u\n");
    write("p2.m3u", "shared.m3u\n");
    write("shared.m3u", "s.mp3\n");
    QFile::link(path("self.m3u"), path("alias.m3u"));
    write("viaalias.m3u", "alias.m3u\nw.mp3\n");

    const auto self = LocalTrackLoader::expandPlaylists({path("self.m3u")}, 256, 100000);
    EXPECT_EQ(self.items, (QList<Item>{hinted("x.mp3"), hinted("y.mp3")}));
    // The cycle is cut where it closes and reported under the playlist's own path, while its other
    // entries stay.
    EXPECT_EQ(self.skipped, (QList<SkippedFile>{skipped("self.m3u", "playlist cycle")}));

    const auto pair = LocalTrackLoader::expandPlaylists({path("a.m3u")}, 256, 100000);
    EXPECT_EQ(pair.items, (QList<Item>{hinted("z.mp3")}));
    EXPECT_EQ(pair.skipped, (QList<SkippedFile>{skipped("a.m3u", "playlist cycle")}));

    // Two names of one file are one playlist.
    const auto alias = LocalTrackLoader::expandPlaylists({path("alias.m3u")}, 256, 100000);
    // Through the symlink the cycle is reported under self.m3u, the file it points to, so
    // playlists are told apart by their real file and not by the name used.
    EXPECT_EQ(alias.skipped, (QList<SkippedFile>{skipped("self.m3u", "playlist cycle")}));

    // Reached twice through different parents, or handed in twice: expanded each time.
    const auto shared = LocalTrackLoader::expandPlaylists({path("p1.m3u"), path("p2.m3u"), path("p1.m3u")}, 256, 100000);
    EXPECT_EQ(shared.items, (QList<Item>{hinted("s.mp3"), hinted("s.mp3"), hinted("s.mp3")}));
    EXPECT_TRUE(shared.skipped.isEmpty());
}

TEST_F(PlaylistExpansion, StopsAtTheNinthLevel)
{
    // l1 to l9 each hold before, the next level and after; l10 is never written.
    for (int level = 1; level <= 9; ++level)
        write(QStringLiteral("l%1.m3u").arg(level),
              QStringLiteral("before%1.mp3\nl%2.m3u\nafter%1.mp3\n").arg(level).arg(level + 1).toUtf8());

    const auto expansion = LocalTrackLoader::expandPlaylists({path("l1.m3u")}, 256, 100000);

    // Levels 1 to 8 give 2 items each, 16 in all, and l9 is refused as too deep. So before8 and
    // after8 sit side by side at 7 and 8, where l9's items would have gone.
    EXPECT_EQ(expansion.skipped, (QList<SkippedFile>{skipped("l9.m3u", "playlists nested too deeply")}));
    ASSERT_EQ(expansion.items.size(), 16);
    EXPECT_EQ(expansion.items.first(), hinted("before1.mp3"));
    EXPECT_EQ(expansion.items[7], hinted("before8.mp3"));
    EXPECT_EQ(expansion.items[8], hinted("after8.mp3"));
    EXPECT_EQ(expansion.items.last(), hinted("after1.mp3"));
}

TEST_F(PlaylistExpansion, ReadLimitSkipsLaterPlaylistsAndLogsOnce)
{
    QStringList lists;
    for (int i = 1; i <= 5; ++i)
        lists.append(write(QStringLiteral("p%1.m3u").arg(i), QStringLiteral("f%1.mp3\n").arg(i).toUtf8()));
    TestSupport::LogCapture log;

    // With a read limit of 3, p1 to p3 are read, p4 and p5 are skipped, and the limit is logged
    // only once.
    const auto expansion = LocalTrackLoader::expandPlaylists(lists, 3, 100000);

    EXPECT_EQ(expansion.items, (QList<Item>{hinted("f1.mp3"), hinted("f2.mp3"), hinted("f3.mp3")}));
    EXPECT_EQ(expansion.skipped, (QList<SkippedFile>{skipped("p4.m3u", "too many nested playlists"),
                                                     skipped("p5.m3u", "too many nested playlists")}));
    EXPECT_EQ(log.lines().filter("Playlist read limit of 3 reached").size(), 1);
}

TEST_F(PlaylistExpansion, MissingPlaylistUsesUpARead)
{
    write("good.m3u", "g.mp3\n");
    // The failed read of missing.m3u uses the single allowed read, so good.m3u is skipped for the
    // read limit.
    const auto expansion = LocalTrackLoader::expandPlaylists({path("missing.m3u"), path("good.m3u")}, 1, 100000);
    EXPECT_TRUE(expansion.items.isEmpty());
    EXPECT_EQ(expansion.skipped, (QList<SkippedFile>{skipped("missing.m3u", "could not read playlist"),
                                                     skipped("good.m3u", "too many nested playlists")}));
}

TEST_F(PlaylistExpansion, EntryLimitSkipsTheHolderAndLaterPlaylistsOnly)
{
    write("p1.m3u", "a.mp3\nb.mp3\n");
    write("p2.m3u", "c.mp3\nd.mp3\n");
    write("p3.m3u", "e.mp3\n");
    const QStringList handed{path("p1.m3u"), path("p2.m3u"), path("x.mp3"), path("p3.m3u"), path("y.mp3")};
    TestSupport::LogCapture log;

    // Counting 3 entries across playlists: a, b and c fill the limit and d would be the fourth. p2
    // is reported skipped even though c is kept, p3 is skipped too, and plain files x and y still
    // pass.
    const auto limited = LocalTrackLoader::expandPlaylists(handed, 256, 3);

    EXPECT_EQ(limited.items, (QList<Item>{hinted("a.mp3"), hinted("b.mp3"), hinted("c.mp3"), plain("x.mp3"),
                                          plain("y.mp3")}));
    EXPECT_EQ(limited.skipped, (QList<SkippedFile>{skipped("p2.m3u", "too many playlist entries"),
                                                   skipped("p3.m3u", "too many playlist entries")}));
    EXPECT_EQ(log.lines().filter("Playlist entry limit of 3 reached").size(), 1);

    // Exactly the limit is fine.
    const auto exact = LocalTrackLoader::expandPlaylists({path("p1.m3u"), path("p3.m3u")}, 256, 3);
    EXPECT_EQ(exact.items.size(), 3);
    EXPECT_TRUE(exact.skipped.isEmpty());
}

TEST_F(PlaylistExpansion, EntryLimitInANestedPlaylistDropsTheRestOfItsParents)
{
    write("outer.m3u", "a.mp3\ninner.m3u\nlater.mp3\n");
    write("inner.m3u", "b.mp3\nc.mp3\n");
    // The inner.m3u line counts as an entry, so a, inner.m3u and b fill 3 and c is the fourth.
    // inner.m3u is skipped, and outer's later.mp3 is dropped with it.
    const auto expansion = LocalTrackLoader::expandPlaylists({path("outer.m3u")}, 256, 3);
    EXPECT_EQ(expansion.items, (QList<Item>{hinted("a.mp3"), hinted("b.mp3")}));
    EXPECT_EQ(expansion.skipped, (QList<SkippedFile>{skipped("inner.m3u", "too many playlist entries")}));
}

TEST_F(PlaylistExpansion, DefaultLimitsAllow256Reads)
{
    QStringList lists;
    for (int i = 0; i < 257; ++i)
        lists.append(write(QStringLiteral("p%1.pls").arg(i), "[playlist]\nFile1=a.mp3\n"));
    // 257 one-entry playlists under the default limits: 256 reads are allowed, so only the 257th,
    // p256.pls, is skipped.
    const auto expansion = LocalTrackLoader::expandPlaylists(lists, LocalTrackLoader::maxReadsPerImport,
                                                             LocalTrackLoader::maxEntriesPerImport);
    EXPECT_EQ(expansion.items.size(), 256);
    EXPECT_EQ(expansion.skipped, (QList<SkippedFile>{skipped("p256.pls", "too many nested playlists")}));
}

TEST_F(PlaylistExpansion, StreamsAreSkippedUnderThePlaylistsFolder)
{
    write("radio.m3u", "http://radio.example/live\nlocal.mp3\nicy://host/x\n");
    TestSupport::LogCapture log;
    // Stream lines are skipped, reported as the folder path joined with the raw line; the log
    // names only the last path part. The local entry between them is kept.
    const auto expansion = LocalTrackLoader::expandPlaylists({path("radio.m3u")}, 256, 100000);
    EXPECT_EQ(expansion.items, (QList<Item>{hinted("local.mp3")}));
    EXPECT_EQ(expansion.skipped,
              (QList<SkippedFile>{{folder.path() + "/http://radio.example/live", "streams are not supported"},
                                  {folder.path() + "/icy://host/x", "streams are not supported"}}));
    EXPECT_TRUE(log.contains("Skipping live: streams are not supported"));
}

TEST_F(PlaylistExpansion, FoldersWithAPlaylistExtensionAreItems)
{
    // A folder named mix.m3u is not read as a playlist: listed in a playlist it becomes a hinted
    // item, handed in it becomes a plain item.
    QDir(folder.path()).mkpath("mix.m3u");
    write("list.m3u", "mix.m3u\n");
    const auto expansion = LocalTrackLoader::expandPlaylists({path("list.m3u"), path("mix.m3u")}, 256, 100000);
    EXPECT_EQ(expansion.items, (QList<Item>{hinted("mix.m3u"), plain("mix.m3u")}));
    EXPECT_TRUE(expansion.skipped.isEmpty());
}

TEST_F(PlaylistExpansion, EmptyPlaylistsLogZeroEntries)
{
    write("empty.m3u", "");
    write("sectionless.pls", "File1=a.mp3\n");
    TestSupport::LogCapture log;
    // An empty m3u and a pls without a section both yield nothing and skip nothing, but each logs
    // 0 entries.
    const auto expansion = LocalTrackLoader::expandPlaylists({path("empty.m3u"), path("sectionless.pls")}, 256, 100000);
    EXPECT_TRUE(expansion.items.isEmpty());
    EXPECT_TRUE(expansion.skipped.isEmpty());
    EXPECT_TRUE(log.contains("Playlist empty.m3u: 0 entries"));
    EXPECT_TRUE(log.contains("Playlist sectionless.pls: 0 entries"));
}

TEST_F(PlaylistExpansion, NonRegularAndOversizedPlaylistsAreNotRead)
{
    // A FIFO and a sparse file one byte over maxPlaylistBytes are both refused as unreadable. Both
    // use up one of the 2 reads, so after.m3u is skipped for the read limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.m3u")).constData(), 0600), 0);
    QFile huge(path("huge.m3u"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(LocalTrackLoader::maxPlaylistBytes + 1)); // sparse
    huge.close();
    const auto expansion =
        LocalTrackLoader::expandPlaylists({path("fifo.m3u"), path("huge.m3u"), path("after.m3u")}, 2, 100000);

    EXPECT_EQ(expansion.skipped, (QList<SkippedFile>{skipped("fifo.m3u", "could not read playlist"),
                                                     skipped("huge.m3u", "could not read playlist"),
                                                     skipped("after.m3u", "too many nested playlists")}));
}

} // namespace
