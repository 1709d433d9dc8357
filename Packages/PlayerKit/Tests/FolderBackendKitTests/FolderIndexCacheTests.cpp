// The cache file on a real file system: round trips, the keys written, rejected files, file
// names, the default folder and failed saves.
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderIndexCoding.h"
#include "TestSupport/ScopedAppPathsRoot.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace FolderBackendKit;
using MusicBackendKit::ArtworkRef;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

namespace {

// Each test gets a fresh temporary folder holding a music root and a cache directory; the cache
// file's name comes from fileURL.
class FolderIndexCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(music());
        QDir().mkpath(cache());
    }
    QString music() const { return folder.filePath(QStringLiteral("Music")); }
    QString cache() const { return folder.filePath(QStringLiteral("cache/FolderIndex")); }
    QString cacheFile() const { return FolderIndexCache::fileURL(music(), cache()); }
    void writeCacheFile(const QByteArray& bytes) const
    {
        QFile file(cacheFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Every optional field set on one record of each kind and unset on another.
    FolderIndex fullIndex() const
    {
        const MediaID artistID(MediaKind::artist, QStringLiteral("Artist"));
        const MediaID albumID(MediaKind::album, QStringLiteral("Artist/Album"));
        LibraryTrack full(MediaID(MediaKind::track, QStringLiteral("Artist/Album/01 a.flac")),
                          QStringLiteral("A"), artistID, QStringLiteral("Artist"), albumID,
                          QStringLiteral("Album"), 1, 2, 201.5, 900, 44100.0, 2,
                          ArtworkRef(QStringLiteral("file:Artist/Album/cover.jpg")));
        LibraryTrack bare(MediaID(MediaKind::track, QStringLiteral("b.mp3")), QStringLiteral("B"),
                          std::nullopt, QStringLiteral("Unknown Artist"), std::nullopt, std::nullopt,
                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, std::nullopt);
        // The builtAt value has a fraction with no short decimal form. The 2^40 + 1 file size
        // needs more than 32 bits, and the modified time is negative. A round trip has to keep
        // each of these exactly.
        return FolderIndex(
            1, FolderIndexCache::resolvedRootPath(music()), 7.5e8 + 1.0 / 3,
            {LibraryArtist(artistID, QStringLiteral("The Artist"), QStringLiteral("Artist"),
                           ArtworkRef(QStringLiteral("embedded:Artist/Album/01 a.flac"))),
             LibraryArtist(MediaID(MediaKind::artist, QStringLiteral(".")), QStringLiteral("Unknown Artist"),
                           std::nullopt, std::nullopt)},
            {LibraryAlbum(albumID, QStringLiteral("Album"), artistID, QStringLiteral("The Artist"), 1969, 1,
                          ArtworkRef(QStringLiteral("file:Artist/Album/cover.jpg"))),
             LibraryAlbum(MediaID(MediaKind::album, QStringLiteral(".")), QStringLiteral("Unknown Album"),
                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
            {FolderTrack{full, QStringLiteral("Artist/Album/01 a.flac"), (qint64(1) << 40) + 1, -63114076800.0,
                         QStringLiteral("Tagged")},
             FolderTrack{bare, QStringLiteral("b.mp3"), 0, 0.1, std::nullopt}},
            {FolderSkippedFile{QStringLiteral("x.docx"), QStringLiteral("not an audio file"), std::nullopt, std::nullopt},
             FolderSkippedFile{QStringLiteral("y.mp3"), QStringLiteral("broken"), 12, 7.5e8 + 1.0 / 3}});
    }

    TestSupport::TemporaryFolder folder;
};

TEST_F(FolderIndexCacheTest, RoundTripKeepsEveryFieldAndDateBitExactly)
{
    const FolderIndex index = fullIndex();
    FolderIndexCache::save(index, cache());

    const std::optional<FolderIndex> loaded = FolderIndexCache::load(music(), cache());

    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, index);
    EXPECT_EQ(loaded->builtAt, 7.5e8 + 1.0 / 3);
    EXPECT_EQ(loaded->tracks[1].modified, 0.1);
    EXPECT_EQ(loaded->tracks[0].fileSize, (qint64(1) << 40) + 1);
    // The summary is not stored but recomputed from the lists: two artists, two albums, two tracks
    // and two skipped files.
    EXPECT_EQ(loaded->summary, (FolderIndexSummary{2, 2, 2, 2, index.builtAt}));
}

TEST_F(FolderIndexCacheTest, AbsentValuesAreNotWrittenNorFavouritesOrPositions)
{
    FolderIndex index = fullIndex();
    index.artists[0].isFavorite = true;
    index.albums[0].isFavorite = false;
    index.tracks[0].library.isFavorite = true;
    index.tracks[0].library.playlistPosition = 4;
    // Favourite flags and a playlist position are set, but the loaded index equals the untouched
    // fullIndex, so the cache drops them.
    FolderIndexCache::save(index, cache());

    QFile file(cacheFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Absent optionals are left out rather than written as null, and the whole file is written
    // without newlines.
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_FALSE(bytes.contains("isFavorite"));
    EXPECT_FALSE(bytes.contains("playlistPosition"));
    EXPECT_FALSE(bytes.contains("summary"));
    EXPECT_FALSE(bytes.contains('\n'));

    const std::optional<FolderIndex> loaded = FolderIndexCache::load(music(), cache());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, fullIndex());
}

TEST_F(FolderIndexCacheTest, NullsReadAsAbsentAndUnknownKeysAreIgnored)
{
    // Starts from the coding's own object, then adds a summary claiming 99 artists, an unknown
    // flag, and an explicit null for a sortName that was already absent.
    QJsonObject top = FolderIndexCoding::indexObject(fullIndex());
    top.insert(QStringLiteral("summary"), QJsonObject{{QStringLiteral("artists"), 99}});
    QJsonArray artists = top.value(QStringLiteral("artists")).toArray();
    QJsonObject artist = artists[1].toObject();
    artist.insert(QStringLiteral("isFavorite"), true);
    artist.insert(QStringLiteral("sortName"), QJsonValue::Null);
    artists[1] = artist;
    top.insert(QStringLiteral("artists"), artists);
    writeCacheFile(QJsonDocument(top).toJson());

    const std::optional<FolderIndex> loaded = FolderIndexCache::load(music(), cache());

    ASSERT_TRUE(loaded);
    // The load matches the original: the extra key is ignored, the null is read as absent, and the
    // summary comes from the lists (2), not from the file (99).
    EXPECT_EQ(*loaded, fullIndex());
    EXPECT_EQ(loaded->artists[1].isFavorite, std::nullopt);
    EXPECT_EQ(loaded->summary.artists, 2);
}

// Each row: the cache file's bytes, made from the full index by an edit.
struct CacheRejectionCase {
    // bytes receives the encoded full index and the path of another folder, and returns the file
    // content to write.
    const char* id;
    std::function<QByteArray(QJsonObject, const QString& otherRoot)> bytes;
};

// Returns a copy of top with one key of one row of list set to value, or removed when value is
// nullopt. When inner is given, the key is in that nested object of the row, such as a track's
// library object.
QJsonObject cacheEdited(QJsonObject top, const QString& list, int row, const QString& key,
                        std::optional<QJsonValue> value, const QString& inner = {})
{
    QJsonArray array = top.value(list).toArray();
    QJsonObject object = array[row].toObject();
    if (!inner.isEmpty()) {
        QJsonObject nested = object.value(inner).toObject();
        if (value)
            nested.insert(key, *value);
        else
            nested.remove(key);
        object.insert(inner, nested);
    } else {
        if (value)
            object.insert(key, *value);
        else
            object.remove(key);
    }
    array[row] = object;
    top.insert(list, array);
    return top;
}

QByteArray cacheJson(const QJsonObject& top)
{
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

class CacheRejection : public FolderIndexCacheTest, public testing::WithParamInterface<CacheRejectionCase> {};

// A rejected file gives no index and is deleted, so the next load does not read it again.
TEST_P(CacheRejection, GivesNoneAndDeletesTheFile)
{
    writeCacheFile(GetParam().bytes(FolderIndexCoding::indexObject(fullIndex()),
                                    folder.filePath(QStringLiteral("Other"))));

    EXPECT_FALSE(FolderIndexCache::load(music(), cache()));
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

INSTANTIATE_TEST_SUITE_P(
    FolderIndexCache, CacheRejection,
    testing::Values(
        CacheRejectionCase{"notJson", [](QJsonObject, const QString&) { return QByteArray("{\"version\": 1,"); }},
        CacheRejectionCase{"empty", [](QJsonObject, const QString&) { return QByteArray(); }},
        CacheRejectionCase{"array", [](QJsonObject, const QString&) { return QByteArray("[]"); }},
        CacheRejectionCase{"trackWithoutFileSize",
                           [](QJsonObject top, const QString&) {
                               return cacheJson(cacheEdited(top, QStringLiteral("tracks"), 0, QStringLiteral("fileSize"), std::nullopt));
                           }},
        CacheRejectionCase{"artistWithoutId",
                           [](QJsonObject top, const QString&) {
                               return cacheJson(cacheEdited(top, QStringLiteral("artists"), 0, QStringLiteral("id"), std::nullopt));
                           }},
        CacheRejectionCase{"kindGenre",
                           [](QJsonObject top, const QString&) {
                               return cacheJson(cacheEdited(top, QStringLiteral("albums"), 0, QStringLiteral("id"),
                                                            QJsonObject{{QStringLiteral("kind"), QStringLiteral("genre")},
                                                                        {QStringLiteral("rawValue"), QStringLiteral("x")}}));
                           }},
        CacheRejectionCase{"fractionalFileSize",
                           [](QJsonObject top, const QString&) {
                               return cacheJson(cacheEdited(top, QStringLiteral("tracks"), 0, QStringLiteral("fileSize"), 1.5));
                           }},
        CacheRejectionCase{"fileSizeOf2To63",
                           [](QJsonObject top, const QString&) {
                               // The size is written through QJson, and then its digits are
                               // replaced in the bytes with 9223372036854775808, which is 2^63,
                               // one above the largest qint64.
                               QByteArray bytes = cacheJson(cacheEdited(top, QStringLiteral("tracks"), 0,
                                                                        QStringLiteral("fileSize"), 424242));
                               return bytes.replace("424242", "9223372036854775808");
                           }},
        CacheRejectionCase{"durationAsText",
                           [](QJsonObject top, const QString&) {
                               // The duration lives in the track's nested library object, so the
                               // edit goes through inner.
                               return cacheJson(cacheEdited(top, QStringLiteral("tracks"), 0, QStringLiteral("duration"),
                                                            QStringLiteral("long"), QStringLiteral("library")));
                           }},
        CacheRejectionCase{"nullRequiredTitle",
                           [](QJsonObject top, const QString&) {
                               return cacheJson(cacheEdited(top, QStringLiteral("albums"), 0, QStringLiteral("title"),
                                                            QJsonValue::Null));
                           }},
        CacheRejectionCase{"version2",
                           [](QJsonObject top, const QString&) {
                               top.insert(QStringLiteral("version"), 2);
                               return cacheJson(top);
                           }},
        CacheRejectionCase{"otherRoot",
                           [](QJsonObject top, const QString& other) {
                               // A file whose recorded root is another folder is refused, even
                               // though it sits at this root's file name.
                               top.insert(QStringLiteral("root"), other);
                               return cacheJson(top);
                           }}),
    [](const testing::TestParamInfo<CacheRejectionCase>& info) { return std::string(info.param.id); });

// A missing directory means no index. Neither load nor exists creates the directory, and removing
// a file that is not there raises nothing.
TEST_F(FolderIndexCacheTest, NoFileGivesNoneAndCreatesNothing)
{
    QDir(cache()).removeRecursively();

    EXPECT_FALSE(FolderIndexCache::load(music(), cache()));
    EXPECT_FALSE(FolderIndexCache::exists(music(), cache()));
    EXPECT_FALSE(QFileInfo::exists(cache()));
    FolderIndexCache::remove(music(), cache()); // a missing file is no failure
}

// A directory sitting where the file should be is not deleted. exists reports true because
// something occupies the path.
TEST_F(FolderIndexCacheTest, AFolderInTheFilesPlaceStays)
{
    ASSERT_TRUE(QDir().mkpath(cacheFile()));

    EXPECT_FALSE(FolderIndexCache::load(music(), cache()));
    EXPECT_TRUE(QFileInfo(cacheFile()).isDir());
    EXPECT_TRUE(FolderIndexCache::exists(music(), cache()));
}

TEST_F(FolderIndexCacheTest, FileNameIsTheDigestOfTheResolvedPath)
{
    const QString resolved = FolderIndexCache::resolvedRootPath(music());
    // The name is "index-" plus the hex of the first 8 bytes of the SHA-256 of the resolved path's
    // UTF-8, so 16 hex characters.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(resolved.toUtf8(), QCryptographicHash::Sha256).left(8).toHex());
    EXPECT_EQ(cacheFile(), cache() + QStringLiteral("/index-") + digest + QStringLiteral(".json"));

    ASSERT_TRUE(QFile::link(music(), folder.filePath(QStringLiteral("Link"))));
    FolderIndexCache::save(fullIndex(), cache());
    // A symlink, a trailing slash and a ".." path all resolve to the same root. Each gives the
    // same file name and loads the saved index, and removing through the link deletes that file.
    for (const QString& spelling : {folder.filePath(QStringLiteral("Link")), music() + u'/',
                                    folder.filePath(QStringLiteral("cache/../Music"))}) {
        EXPECT_EQ(FolderIndexCache::fileURL(spelling, cache()), cacheFile()) << spelling.toStdString();
        EXPECT_TRUE(FolderIndexCache::load(spelling, cache())) << spelling.toStdString();
    }
    FolderIndexCache::remove(folder.filePath(QStringLiteral("Link")), cache());
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

TEST_F(FolderIndexCacheTest, DefaultDirectoryIsBelowTheCacheRoot)
{
    QString directory;
    QString named;
    {
        // The scoped root redirects the app paths only inside this block. Both paths are taken
        // there and checked after it.
        const TestSupport::ScopedAppPathsRoot rooted(folder.path());
        directory = FolderIndexCache::defaultDirectory();
        named = FolderIndexCache::defaultDirectory(QStringLiteral("org.example.player"));
    }

    // The default sits below the cache root, in a folder named for the app id, or for the name
    // passed in. Neither call creates the directory.
    EXPECT_EQ(directory, folder.path() + QStringLiteral("/co.quorbel.tavlen/FolderIndex"));
    EXPECT_EQ(named, folder.path() + QStringLiteral("/org.example.player/FolderIndex"));
    EXPECT_FALSE(QFileInfo::exists(directory));
}

TEST_F(FolderIndexCacheTest, SaveCreatesMissingParents)
{
    const QString deep = folder.filePath(QStringLiteral("a/b/c/FolderIndex"));

    // Saving into a directory three levels deep that does not exist yet creates the missing
    // parents.
    FolderIndexCache::save(fullIndex(), deep);

    EXPECT_TRUE(FolderIndexCache::exists(music(), deep));
    EXPECT_EQ(FolderIndexCache::load(music(), deep), fullIndex());
}

TEST_F(FolderIndexCacheTest, ANonFiniteDurationOrRateIsRefusedAndTheOldFileStays)
{
    FolderIndexCache::save(fullIndex(), cache());
    const QByteArray before = folder.read(QStringLiteral("cache/FolderIndex/") + QFileInfo(cacheFile()).fileName());

    // NaN and infinity each fail as a duration and as a sample rate, with EncodingError and its
    // fixed message.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        FolderIndex index = fullIndex();
        index.tracks[0].library.duration = bad;
        EXPECT_THROW(FolderIndexCache::save(index, cache()), FolderIndexCache::EncodingError);
        index = fullIndex();
        index.tracks[0].library.sampleRate = bad;
        try {
            FolderIndexCache::save(index, cache());
            ADD_FAILURE() << "saved";
        } catch (const FolderIndexCache::EncodingError& error) {
            EXPECT_EQ(error.description(),
                      "The folder index holds a duration or sample rate that is not a number.");
        }
    }
    // The file saved earlier is byte for byte unchanged, so a refused save leaves the old cache in
    // place.
    EXPECT_EQ(folder.read(QStringLiteral("cache/FolderIndex/") + QFileInfo(cacheFile()).fileName()), before);
}

TEST(FolderIndexCoding, SummaryCodesOnItsOwn)
{
    const FolderIndexSummary summary{12, 40, 512, 3, 7.5e8 + 0.25};
    EXPECT_EQ(FolderIndexCoding::summary(FolderIndexCoding::summaryObject(summary)), summary);
    // An object holding only an artists count is refused rather than read with the other fields
    // defaulted.
    EXPECT_FALSE(FolderIndexCoding::summary(QJsonObject{{QStringLiteral("artists"), 1}}));
}

} // namespace
