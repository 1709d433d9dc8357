// The direct reader and writer of the index cache file against the coding through Qt's JSON
// document: for every text the direct reader takes, the index is the one Qt's reading gives,
// down to the bits of each number and null against empty text, and the reading the cache uses
// agrees with Qt's on every text; the direct writer writes the bytes Qt's writer writes. A cache
// file written before either existed (Golden/folder-index-v1.json, made by the indexer and the
// cache of that time over the tree built below) still loads, is written back byte for byte, and
// is what the indexer makes of the same tree today.
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderIndexCoding.h"
#include "FolderBackendKit/FolderIndexDirectReader.h"
#include "FolderBackendKit/FolderIndexer.h"
#include "FolderBackendKitTestSupport/CountingArtworkProbe.h"
#include "FolderBackendKitTestSupport/FakeTrackLoader.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "TestSupport/DirectReaderChecks.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace FolderBackendKit;
using FolderBackendKitTestSupport::CountingArtworkProbe;
using FolderBackendKitTestSupport::FakeTrackLoader;
using FolderBackendKitTestSupport::MusicFolderTree;
using MusicBackendKit::ArtworkRef;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

namespace {

// Every text and every number of an index, in a fixed order, to compare what equality lets
// pass: null against empty text, the sign of zero.
struct DirectCodingParts {
    // Each slot is optional so that a field left out of the index (nullopt) stays apart from a
    // field that is present but holds a null QString; the check below skips the first and compares
    // the second.
    QList<std::optional<QString>> texts;
    // Numbers are kept as doubles so their bit patterns can be compared, which is how the sign of
    // zero is told apart.
    QList<std::optional<double>> numbers;

    // Each overload turns one field type into a text or a number slot. IDs and artwork references
    // give only their raw value, so their kind is left to the record equality that runs first.
    void add(const QString& text) { texts.append(text); }
    void add(const std::optional<QString>& text) { texts.append(text); }
    void add(const MediaID& id) { texts.append(id.rawValue); }
    // An absent ID becomes nullopt, not a null QString, so it is skipped rather than taken for a
    // present ID whose raw value is null.
    void add(const std::optional<MediaID>& id) { texts.append(id ? std::optional(id->rawValue) : std::nullopt); }
    void add(const std::optional<ArtworkRef>& ref) { texts.append(ref ? std::optional(ref->rawValue) : std::nullopt); }
    void add(double number) { numbers.append(number); }
    void add(const std::optional<double>& number) { numbers.append(number); }

    // Walks the index in one fixed order: the root and build time, then artists, albums, tracks
    // and skipped files, field by field. Two indexes that compare equal therefore give lists of
    // the same length whose slots line up.
    explicit DirectCodingParts(const FolderIndex& index)
    {
        add(index.root);
        add(index.builtAt);
        for (const LibraryArtist& artist : index.artists) {
            add(artist.id);
            add(artist.name);
            add(artist.sortName);
            add(artist.artwork);
        }
        for (const LibraryAlbum& album : index.albums) {
            add(album.id);
            add(album.title);
            add(album.artistID);
            add(album.artistName);
            add(album.artwork);
        }
        for (const FolderTrack& track : index.tracks) {
            const LibraryTrack& library = track.library;
            // The three fields are plain QStrings, so the initializer list holds one type and each
            // goes through the QString overload.
            for (const auto& text : {library.title, library.artistName, track.relativePath})
                add(text);
            add(library.id);
            add(library.artistID);
            add(library.albumID);
            add(library.albumName);
            add(library.artwork);
            // The track's own album text is collected beside the library's albumName, so a
            // null/empty split in either one is caught.
            add(track.album);
            add(library.duration);
            add(library.sampleRate);
            add(track.modified);
        }
        for (const FolderSkippedFile& file : index.skipped) {
            add(file.relativePath);
            add(file.reason);
            add(file.modified);
        }
    }
};

// Stricter than equality: once the records compare equal, every text present on both sides must be
// null on both or on neither, and every number must have the same 64-bit pattern. So 0.0 against
// -0.0, or a null QString against an empty one, counts as a difference that == lets through.
testing::AssertionResult directCodingIdentical(const FolderIndex& a, const FolderIndex& b)
{
    // Equality comes first because both loops index y by x's positions. They rely on the equal
    // records to give both part lists the same shape.
    if (!(a == b))
        return testing::AssertionFailure() << "the records differ";
    const DirectCodingParts x(a);
    const DirectCodingParts y(b);
    for (qsizetype i = 0; i < x.texts.size(); ++i) {
        // Only slots filled on x are checked. A mismatch here means one reading gave "" as a null
        // QString and the other as an empty but non-null one.
        if (x.texts[i] && x.texts[i]->isNull() != y.texts[i]->isNull())
            return testing::AssertionFailure() << "text " << i << " is null on one side only";
    }
    for (qsizetype i = 0; i < x.numbers.size(); ++i) {
        // bit_cast shows what == hides. 0.0 == -0.0 holds, but their patterns differ in the sign
        // bit, so a reader that dropped the minus is caught here.
        if (x.numbers[i] && std::bit_cast<quint64>(*x.numbers[i]) != std::bit_cast<quint64>(*y.numbers[i]))
            return testing::AssertionFailure() << "number " << i << " differs in its bits";
    }
    // Reached only when the records are equal and every text and number matches to the null state
    // and the bit.
    return testing::AssertionSuccess();
}

// Whatever the direct reader takes reads the same through Qt's reader, and the reading the cache
// uses agrees with Qt's on every text. Returns whether the direct reader took the text.
bool directCodingReadsAlike(const QByteArray& text)
{
    // The shared check receives three readings of the same bytes (direct, through Qt's document,
    // and the cache's own decode), with directCodingIdentical as the comparison it applies between
    // them.
    return TestSupport::readsAlikeThroughQt(text, FolderIndexDirectReader::read(text),
                                            FolderIndexCoding::decodeWithQt(text), FolderIndexCoding::decode(text),
                                            directCodingIdentical);
}

// Every file in the seed folder must read alike through both paths. Only the two listed ones may
// be taken by the direct reader, and all the others must be left to Qt.
TEST(FolderIndexDirectCoding, TheSeedFilesReadAsThroughQt)
{
    // FOLDERINDEX_SEED_DIR is a string literal macro, as QStringLiteral requires.
    const QDir seeds(QStringLiteral(FOLDERINDEX_SEED_DIR));
    const QStringList names = seeds.entryList(QDir::Files);
    // An empty folder would let the loop pass without checking anything, so at least one seed must
    // be present.
    ASSERT_FALSE(names.isEmpty());
    // The seeds the writer could have written are taken directly; the others hold nulls,
    // unknown keys, numbers beyond 64 bits, track counts whose sum overflows, an unknown kind or
    // a cut-off text.
    const QStringList direct = {QStringLiteral("empty-index.json"), QStringLiteral("full.json")};
    for (const QString& name : names) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // Fails, naming the file, both when a listed seed is refused directly and when an unlisted
        // one is taken directly.
        EXPECT_EQ(directCodingReadsAlike(file.readAll()), direct.contains(name)) << name.toStdString();
    }
}

// One track laid out as the writer writes it: keys in sorted order, no spaces, a file size of 2^40
// + 1 and a negative modified time. The cases below make variants of it by replacing fragments of
// this text.
const QByteArray kDirectTrack =
    R"({"album":"Harbour Lights","fileSize":1099511627777,"library":{"albumID":{"kind":"album","rawValue":"L/H"},"albumName":"Harbour Lights","artistID":{"kind":"artist","rawValue":"L"},"artistName":"The Lanterns","artwork":"file:L/H/cover.jpg","bitrate":320,"channels":2,"discNumber":2,"duration":201.5,"id":{"kind":"track","rawValue":"L/H/01 a.mp3"},"sampleRate":44100,"title":"Open Road","trackNumber":1},"modified":-63114076800,"relativePath":"L/H/01 a.mp3"})";

QByteArray directIndexText(const QByteArray& tracks, const QByteArray& before = {})
{
    // Wraps the tracks text in a whole index with one album, one artist and two skipped files, the
    // first of them without a size or date. `before` goes right after the opening brace, so a key
    // can be placed ahead of "albums" without disturbing the rest.
    return "{" + before
           + R"("albums":[{"artistID":{"kind":"artist","rawValue":"L"},"artistName":"The Lanterns","id":{"kind":"album","rawValue":"L/H"},"title":"Harbour Lights","trackCount":1,"year":1969}],)"
           + R"("artists":[{"id":{"kind":"artist","rawValue":"L"},"name":"The Lanterns","sortName":"Lanterns"}],)"
           + R"("builtAt":787654321.125,"root":"/m","skipped":[{"reason":"not an audio file","relativePath":"x.docx"},)"
           + R"({"fileSize":12,"modified":0.1,"reason":"broken","relativePath":"y.mp3"}],"tracks":[)" + tracks
           + R"(],"version":1})";
}

QByteArray directTrackWith(const char* from, const char* to)
{
    // QByteArray::replace changes every occurrence. Where a value repeats, callers therefore
    // include its key, as with the relative path, whose text also appears inside the track ID.
    return directIndexText(QByteArray(kDirectTrack).replace(from, to));
}

// The index text with albums like its one whose "trackCount" members hold `counts`, written as
// they stand.
QByteArray directAlbumsCounting(const QList<QByteArray>& counts)
{
    // Must match the album in directIndexText byte for byte, because it is found there and swapped
    // for the list built below.
    const QByteArray album =
        R"({"artistID":{"kind":"artist","rawValue":"L"},"artistName":"The Lanterns","id":{"kind":"album","rawValue":"L/H"},"title":"Harbour Lights","trackCount":1,"year":1969})";
    QList<QByteArray> albums;
    // Each copy differs only in its trackCount, and the count is written raw, so exponent forms
    // and negative counts reach the readers untouched.
    for (const QByteArray& count : counts)
        albums.append(QByteArray(album).replace(R"("trackCount":1)", "\"trackCount\":" + count));
    // For counts {"1099511627000", "776", "-5"}, the first two sum to 1099511627776, which is
    // exactly 2^40, and the last brings the total below it. Using "777" instead of "776" gives
    // 2^40 + 1, which is past the bound.
    return QByteArray(directIndexText(kDirectTrack)).replace(album, albums.join(','));
}

// `name` labels the case in gtest output, and `takenDirectly` is the value directCodingReadsAlike
// must return for `text`.
struct DirectReaderCase {
    const char* name;
    QByteArray text;
    bool takenDirectly;
};

// Lets gtest print a failing case by its name rather than by the raw bytes of its text.
void PrintTo(const DirectReaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class FolderIndexDirectReaderCase : public testing::TestWithParam<DirectReaderCase> {};

// Whatever the case, both readers must agree, and the direct reader must take the text exactly
// when the table says it does.
TEST_P(FolderIndexDirectReaderCase, ReadsAsThroughQt)
{
    EXPECT_EQ(directCodingReadsAlike(GetParam().text), GetParam().takenDirectly);
}

// Forms the writer produces and plain variations the direct reader takes, then texts it leaves
// to Qt's reader: those Qt refuses, and those it reads by rules of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderIndexDirectReaderCase,
    testing::Values(
        DirectReaderCase{"written", directIndexText(kDirectTrack + "," + QByteArray(kDirectTrack).replace("01 a", "02 b")), true},
        DirectReaderCase{"spaced", " \n" + QByteArray(directIndexText(kDirectTrack)).replace(",", " ,\r\n\t").replace(":", " : ") + " \n", true},
        DirectReaderCase{"membersInAnyOrder",
             R"({"version":1,"tracks":[{"relativePath":"a","modified":0,"library":{"title":"t","id":{"rawValue":"a","kind":"track"},"artistName":""},"fileSize":0}],"skipped":[],"root":"/m","builtAt":0,"artists":[],"albums":[]})",
             true},
        DirectReaderCase{"emptyLists", directIndexText({}), true},
        DirectReaderCase{"emptyTexts", directTrackWith(R"("Open Road")", R"("")"), true},
        DirectReaderCase{"simpleEscapes", directTrackWith(R"("Open Road")", R"("a\"b\\c\/d\b\f\n\r\t\u00e9\u4E2D")"), true},
        DirectReaderCase{"unicodeText", directTrackWith(R"("Open Road")", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x8e\xb5\""), true},
        DirectReaderCase{"escapedSharedText", directTrackWith(R"("albumName":"Harbour Lights")", R"("albumName":"Harbour\u0020Lights")"),
             true},
        DirectReaderCase{"pathUnlikeItsID", directTrackWith(R"("relativePath":"L/H/01 a.mp3")", R"("relativePath":"L/H/01 b.mp3")"), true},
        DirectReaderCase{"numberForms", directTrackWith(R"("duration":201.5)", R"("duration":-2.5e+2)"), true},
        DirectReaderCase{"wholeNumberWithFraction", directTrackWith(R"("bitrate":320)", R"("bitrate":3.2e2)"), true},
        DirectReaderCase{"fifteenDigitSize", directTrackWith("1099511627777", "999999999999999"), true},
        DirectReaderCase{"otherVersion", QByteArray(directIndexText(kDirectTrack)).replace("\"version\":1", "\"version\":2"), true},
        DirectReaderCase{"kindsOfEveryWord", directTrackWith(R"("kind":"album")", R"("kind":"radio")"), true},
        DirectReaderCase{"trackCountsUpToTheBound", directAlbumsCounting({"1099511627000", "776", "-5"}), true},

        DirectReaderCase{"notJSON", "{\"tracks\":[", false},
        DirectReaderCase{"emptyText", "", false},
        DirectReaderCase{"topLevelArray", "[]", false},
        DirectReaderCase{"byteOrderMark", "\xef\xbb\xbf" + directIndexText(kDirectTrack), false},
        DirectReaderCase{"trailingGarbage", directIndexText(kDirectTrack) + "x", false},
        DirectReaderCase{"unknownKey", directTrackWith(R"("title")", R"("rating":5,"title")"), false},
        DirectReaderCase{"unknownTopLevelKey", directIndexText(kDirectTrack, "\"summary\":{\"artists\":9},"), false},
        DirectReaderCase{"favouriteFlag", QByteArray(directIndexText(kDirectTrack)).replace(R"("name":)", R"("isFavorite":true,"name":)"), false},
        DirectReaderCase{"repeatedKey", directTrackWith(R"("title":"Open Road")", R"("title":"Open Road","title":"Again")"), false},
        DirectReaderCase{"escapedKey", directTrackWith(R"("title")", R"("\u0074itle")"), false},
        DirectReaderCase{"nullAlbum", directTrackWith(R"("album":"Harbour Lights")", R"("album":null)"), false},
        DirectReaderCase{"nullModified", directTrackWith(R"("modified":-63114076800)", R"("modified":null)"), false},
        DirectReaderCase{"sizeMissing", directTrackWith(R"("fileSize":1099511627777,)", ""), false},
        DirectReaderCase{"idMissing", directTrackWith(R"("id":{"kind":"track","rawValue":"L/H/01 a.mp3"},)", ""), false},
        DirectReaderCase{"durationAsText", directTrackWith(R"("duration":201.5)", R"("duration":"201.5")"), false},
        DirectReaderCase{"titleAsNumber", directTrackWith(R"("title":"Open Road")", R"("title":7)"), false},
        DirectReaderCase{"libraryAsList", directTrackWith(R"("library":{)", R"("library":[{)"), false},
        DirectReaderCase{"negativeZero", directTrackWith(R"("duration":201.5)", R"("duration":-0)"), false},
        DirectReaderCase{"zeroFraction", directTrackWith(R"("duration":201.5)", R"("duration":0.0)"), false},
        DirectReaderCase{"subnormal", directTrackWith(R"("duration":201.5)", R"("duration":1e-310)"), false},
        DirectReaderCase{"tooLarge", directTrackWith(R"("duration":201.5)", R"("duration":1e400)"), false},
        DirectReaderCase{"sixteenDigitSize", directTrackWith("1099511627777", "9007199254740993"), false},
        DirectReaderCase{"sizeTwoToThe63", directTrackWith("1099511627777", "9223372036854775808"), false},
        DirectReaderCase{"fractionalSize", directTrackWith("1099511627777", "1.5"), false},
        DirectReaderCase{"leadingZero", directTrackWith(R"("duration":201.5)", R"("duration":0201.5)"), false},
        DirectReaderCase{"plusSign", directTrackWith(R"("duration":201.5)", R"("duration":+2)"), false},
        // Track counts that no folder has: past 2^40 in all, and 2^40 then one whose sum with it
        // overflows qint64.
        DirectReaderCase{"trackCountsPastTheBound", directAlbumsCounting({"1099511627000", "777"}), false},
        DirectReaderCase{"trackCountsOverflowingTheirSum",
                         directAlbumsCounting({"1099511627776", "9.223372036854774784e18"}), false},
        DirectReaderCase{"unknownMediaKind", directTrackWith(R"("kind":"album")", R"("kind":"genre")"), false},
        DirectReaderCase{"escapedMediaKind", directTrackWith(R"("kind":"album")", R"("kind":"\u0061lbum")"), false},
        DirectReaderCase{"mediaIDWithoutRawValue", directTrackWith(R"(,"rawValue":"L/H")", ""), false},
        DirectReaderCase{"escapedNul", directTrackWith(R"("Open Road")", R"("a\u0000b")"), false},
        DirectReaderCase{"escapedSurrogatePair", directTrackWith(R"("Open Road")", R"("\ud83c\udfb5")"), false},
        DirectReaderCase{"escapedLoneSurrogate", directTrackWith(R"("Open Road")", R"("\ud83c")"), false},
        DirectReaderCase{"escapedNoncharacter", directTrackWith(R"("Open Road")", R"("\uFFFF")"), false},
        DirectReaderCase{"unknownEscape", directTrackWith(R"("Open Road")", R"("\x41")"), false},
        DirectReaderCase{"rawControlCharacter", directTrackWith(R"("Open Road")", "\"a\tb\""), false},
        DirectReaderCase{"overlongUTF8", directTrackWith(R"("Open Road")", "\"\xc0\xaf\""), false},
        DirectReaderCase{"encodedSurrogate", directTrackWith(R"("Open Road")", "\"\xed\xa0\x80\""), false},
        DirectReaderCase{"truncatedUTF8", directTrackWith(R"("Open Road")", "\"\xe4\xb8\""), false},
        DirectReaderCase{"latin1Byte", directTrackWith(R"("Open Road")", "\"caf\xe9\""), false}),
    [](const testing::TestParamInfo<DirectReaderCase>& info) { return std::string(info.param.name); });

// Generated indexes: the direct writer writes Qt's bytes, the reading of what it wrote agrees
// with Qt's, and so does the reading of the same texts edited at random.
class DirectCodingGenerator {
public:
    // Builds a random index with up to three artists, three albums, five tracks and two skipped
    // files. Each optional field is filled or left out at even odds, so both forms of every field
    // reach the writers.
    FolderIndex index()
    {
        QList<LibraryArtist> artists;
        QList<LibraryAlbum> albums;
        QList<FolderTrack> tracks;
        QList<FolderSkippedFile> skipped;
        for (int i = pick(0, 3); i > 0; --i)
            artists.append(LibraryArtist(id(MediaKind::artist), text(), maybe(text()), maybeArtwork()));
        for (int i = pick(0, 3); i > 0; --i)
            albums.append(LibraryAlbum(id(MediaKind::album), text(), maybe(id(MediaKind::artist)), maybe(text()),
                                       maybe(integer()), maybe(integer()), maybeArtwork()));
        for (int i = pick(0, 5); i > 0; --i) {
            LibraryTrack library(id(MediaKind::track), text(), maybe(id(MediaKind::artist)), text(),
                                 maybe(id(MediaKind::album)), maybe(text()), maybe(integer()), maybe(integer()),
                                 maybe(number()), maybe(integer()), maybe(number()), maybe(integer()),
                                 maybeArtwork());
            // Half the tracks keep a path equal to their ID's raw value and the rest get an
            // unrelated text, the two shapes the pathUnlikeItsID case separates.
            const QString path = chance() ? library.id.rawValue : text();
            tracks.append(FolderTrack{library, path, integer(), date(), maybe(text())});
        }
        for (int i = pick(0, 2); i > 0; --i)
            skipped.append(FolderSkippedFile{text(), text(), maybe(integer()), maybe(date())});
        // Half the indexes carry version 1. The rest take a random integer, which can be either
        // end of qint64.
        return FolderIndex(chance() ? 1 : integer(), text(), date(), artists, albums, tracks, skipped);
    }

    // One to three edits of bytes and of whole tokens.
    QByteArray edited(QByteArray text)
    {
        // The listed strings are JSON fragments handed to editedJSON as whole tokens, alongside
        // its byte edits.
        return TestSupport::editedJSON(std::move(text), random_,
                                       {"\"id\":", "\"title\":", "\"kind\":", "\"library\":{}",
                                        "{\"kind\":\"album\",\"rawValue\":\"\"}"});
    }

private:
    // Both ends are inclusive, as uniform_int_distribution takes them.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance() { return pick(0, 1) == 1; }

    template <typename T>
    std::optional<T> maybe(T value)
    {
        // The argument is built, drawing from random_, before chance() decides whether to keep it.
        return chance() ? std::optional<T>(std::move(value)) : std::nullopt;
    }

    QString text()
    {
        // The pieces include a quote, a backslash, control characters, DEL and the two halves of a
        // surrogate pair drawn separately. A text can therefore hold a lone half or an adjacent
        // pair, testing both the writers' escaping and the readers' handling of each.
        static const QStringList pieces = {
            QStringLiteral("Track"), QStringLiteral(" "), QStringLiteral("é"), QStringLiteral("日本"),
            QStringLiteral("🎵"), QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("/"),
            QStringLiteral("\n"), QStringLiteral("\x01"), QStringLiteral("\x1f"), QStringLiteral("\x7f"),
            QStringLiteral("0"), QString(QChar(0xD83C)), QString(QChar(0xDFB5)), QString(QChar(0xFFFF))};
        // When no piece is drawn, this default QString is returned as it is, and it is null. Null
        // texts thus reach the writer, and directCodingIdentical's null check is tested against
        // them.
        QString text;
        for (int count = pick(0, 4); count > 0; --count)
            text += pieces[pick(0, int(pieces.size()) - 1)];
        return text;
    }

    MediaID id(MediaKind kind) { return MediaID(kind, text()); }
    std::optional<ArtworkRef> maybeArtwork() { return maybe(ArtworkRef(text())); }

    // Small values, values just past 2^40, and the two ends of qint64, whose full digits a double
    // cannot hold.
    qint64 integer()
    {
        switch (pick(0, 3)) {
        case 0: return pick(-10, 10000);
        case 1: return (qint64(1) << 40) + pick(0, 5);
        case 2: return std::numeric_limits<qint64>::max() - pick(0, 1);
        default: return std::numeric_limits<qint64>::min() + pick(0, 1);
        }
    }

    // Whole and fractional values, both sides of 2^53, the shortest forms' edges, subnormals.
    double number()
    {
        // 9007199254740992 is 2^53 and 9007199254740994 the next double above it. 5e-324 is the
        // smallest positive subnormal, and -0.0 tests the sign of zero.
        static const double edges[] = {0.0, -0.0, 9007199254740992.0, -9007199254740992.0, 9007199254740994.0,
                                       -9007199254740994.0, 1e21, 1e-7, 0.1, 5e-324, 1e300, 123456789012345678.0};
        switch (pick(0, 3)) {
        // A whole number stored as a double, so whole values are written in their integer form.
        case 0: return pick(-1000, 100000);
        case 1: return std::uniform_real_distribution<double>(-1e6, 1e6)(random_);
        case 2: return std::uniform_real_distribution<double>(1e6, 1e17)(random_);
        default: return edges[pick(0, int(std::size(edges)) - 1)];
        }
    }

    // A date: as a number, now and then one that is not finite (written as null).
    double date() { return pick(0, 19) == 0 ? std::numeric_limits<double>::quiet_NaN() : number(); }

    // A fixed seed, so each run builds the same indexes and any failing round repeats.
    std::mt19937 random_{20261216};
};

TEST(FolderIndexDirectCoding, GeneratedIndexesAreWrittenAsByQtAndReadAlike)
{
    DirectCodingGenerator generator;
    // Three hundred rounds, each writing one index and then reading it back along with twenty
    // edited copies.
    for (int round = 0; round < 300; ++round) {
        const FolderIndex index = generator.index();
        const QByteArray written = FolderIndexCoding::encode(index);
        // The direct writer's bytes must equal those of the writer going through Qt's JSON
        // document.
        EXPECT_EQ(written, FolderIndexCoding::encodeWithQt(index));
        // The result is ignored. A written text with a NaN date holds a null, which the direct
        // reader leaves to Qt, so only agreement is checked, not whether the text was taken.
        directCodingReadsAlike(written);
        for (int edit = 0; edit < 20; ++edit)
            directCodingReadsAlike(generator.edited(written));
        // Stops after the first failing round so its failures are not followed by those of the
        // remaining rounds.
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(FolderIndexDirectCoding, ADurationOrRateThatIsNotFiniteIsRefusedByBothWriters)
{
    // Infinity and NaN each go first into the field the constructor fills with `bad`, then, after
    // the swap, into the other one.
    for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        LibraryTrack library(MediaID(MediaKind::track, QStringLiteral("a")), QStringLiteral("a"), std::nullopt,
                             QStringLiteral("b"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, bad,
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        // A version-1 index with one track and nothing else, so the value under test is the only
        // one either writer could object to.
        FolderIndex index(1, QStringLiteral("/m"), 0, {}, {}, {FolderTrack{library, QStringLiteral("a"), 0, 0, {}}}, {});
        EXPECT_THROW(FolderIndexCoding::encode(index), FolderIndexCache::EncodingError);
        EXPECT_THROW(FolderIndexCoding::encodeWithQt(index), FolderIndexCache::EncodingError);
        // Swapping moves the value that is not finite into the other of the two fields, so each
        // field is checked on its own.
        std::swap(index.tracks[0].library.duration, index.tracks[0].library.sampleRate);
        EXPECT_THROW(FolderIndexCoding::encode(index), FolderIndexCache::EncodingError);
        EXPECT_THROW(FolderIndexCoding::encodeWithQt(index), FolderIndexCache::EncodingError);
    }
}

// The tree behind the golden cache file: empty files with fixed dates, read by the fake loader
// (two tagged tracks, one with a disc text, one file it cannot read, the others files without
// tags) and a probe that finds a picture in two files.
class GoldenCacheFileTest : public testing::Test {
protected:
    // The root path stored in the golden file. SetUp swaps it for this test's music folder before
    // writing the cache.
    static constexpr const char* goldenRoot = "/tmp/tavlen-folder-index-fixture/Music";

    // Builds the tree and gives each file its own modification time, then sets up the loader and
    // probe. Last, it writes the golden bytes, with the root rewritten, to the path that
    // FolderIndexCache::fileURL names for this music folder.
    void SetUp() override
    {
        const QStringList paths = {
            QStringLiteral("The Lanterns/1969 - Harbour Lights/01 Open Road.mp3"),
            QStringLiteral("The Lanterns/1969 - Harbour Lights/02 Tide.mp3"),
            QStringLiteral("The Lanterns/1969 - Harbour Lights/Cover.JPG"),
            QStringLiteral("The Lanterns/Live (1975)/CD 1/01 Intro.flac"),
            QStringLiteral("The Lanterns/Live (1975)/CD 2/01 Encore.flac"),
            QStringLiteral("The Lanterns/Live (1975)/Scans/front.jpg"),
            QStringLiteral("The Lanterns/b-side.mp3"),
            QString::fromUtf8("Cafe\xcc\x81 Noir/Nuit/track 10.mp3"),
            QString::fromUtf8("Cafe\xcc\x81 Noir/Nuit/track 2.mp3"),
            QString::fromUtf8("Cafe\xcc\x81 Noir/Nuit/notes.docx"),
            QStringLiteral("KITES/Second/broken.mp3"),
            QStringLiteral("KITES/Second/07 - Song.mp3"),
            QString::fromUtf8("KITES/Second/08 \xe2\x80\x9cQuote\xe2\x80\x9d \\ back.mp3"),
            QStringLiteral("loose.mp3"),
            QStringLiteral("readme.txt"),
        };
        ASSERT_TRUE(MusicFolderTree::build(music(), paths));
        // File i gets times built from 1700000000 + i and 123456789 + i, so no two files share a
        // time and each matches what the golden file recorded for it.
        for (qsizetype i = 0; i < paths.size(); ++i)
            ASSERT_TRUE(MusicFolderTree::setModified(music() + u'/' + paths[i], 1700000000 + i, long(123456789 + i)));

        loader.setTrack(QStringLiteral("01 Open Road.mp3"),
                        tagged(QStringLiteral("Open Road"), QStringLiteral("The Lanterns"), QStringLiteral("Harbour Lights")),
                        QStringLiteral("1/12"));
        loader.setTrack(QStringLiteral("01 Encore.flac"),
                        tagged(QStringLiteral("Encore"), QStringLiteral("The Lanterns & Friends"), QStringLiteral("Live")),
                        QStringLiteral("1"), QStringLiteral("1/2"));
        loader.setError(QStringLiteral("broken.mp3"), QStringLiteral("This file is not a supported audio file."));
        probe.setPicture(QStringLiteral("track 2.mp3"));
        probe.setPicture(QStringLiteral("b-side.mp3"));

        QFile golden(QStringLiteral(FOLDERBACKENDKIT_GOLDEN_DIR "/folder-index-v1.json"));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        goldenBytes = golden.readAll();
        // The file names the folder it was made for; here it stands for this test's folder.
        const QByteArray rootMember = QByteArray("\"root\":\"") + goldenRoot + '"';
        // Without this check, a golden file whose root had changed would keep that root through
        // the replace below without any notice.
        ASSERT_TRUE(goldenBytes.contains(rootMember));
        // The root is written in the resolved form FolderIndexCache::resolvedRootPath gives for
        // the music folder, and it is spliced into the JSON text without escaping.
        cacheBytes = QByteArray(goldenBytes).replace(rootMember, "\"root\":\"" + resolvedMusic().toUtf8() + '"');
        // A new temporary folder has no cache directory, so it is made before the file is opened
        // for writing.
        QDir().mkpath(cache());
        QFile file(FolderIndexCache::fileURL(music(), cache()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cacheBytes);
    }

    // Both tagged tracks share these audio values, which are the same numbers kDirectTrack uses.
    static AudioCore::Track tagged(const QString& title, const QString& artist, const QString& album)
    {
        AudioCore::Track track;
        track.title = title;
        track.artist = artist;
        track.album = album;
        track.duration = 201.5;
        track.bitrate = 320;
        track.sampleRate = 44100;
        track.channels = 2;
        return track;
    }

    QString music() const { return folder.filePath(QStringLiteral("Music")); }
    QString resolvedMusic() const { return FolderIndexCache::resolvedRootPath(music()); }
    QString cache() const { return folder.filePath(QStringLiteral("cache")); }

    // Holds the temporary directory that contains both the music tree and the cache for the test's
    // lifetime.
    TestSupport::TemporaryFolder folder;
    FakeTrackLoader loader;
    CountingArtworkProbe probe;
    QByteArray goldenBytes;
    QByteArray cacheBytes;
};

TEST_F(GoldenCacheFileTest, LoadsAndIsWrittenBackByteForByte)
{
    // The root was spliced in unescaped, so a quote or backslash in the temporary path would
    // change the JSON. The test stops rather than compare such bytes.
    ASSERT_FALSE(resolvedMusic().contains(u'"') || resolvedMusic().contains(u'\\'));
    // The cache bytes, written before the direct reader existed, must be taken by it and read
    // alike through Qt.
    EXPECT_TRUE(directCodingReadsAlike(cacheBytes));

    const std::optional<FolderIndex> loaded = FolderIndexCache::load(music(), cache());

    ASSERT_TRUE(loaded);
    // The build time is copied from the loaded index, so only the four counts are compared.
    EXPECT_EQ(loaded->summary, (FolderIndexSummary{4, 6, 10, 2, loaded->builtAt}));
    // Writing the loaded index back must give exactly the cache bytes, including the rewritten
    // root.
    EXPECT_EQ(FolderIndexCoding::encode(*loaded), cacheBytes);
}

TEST_F(GoldenCacheFileTest, IsWhatTheIndexerMakesOfTheTreeAndEveryFileIsReused)
{
    const std::optional<FolderIndex> loaded = FolderIndexCache::load(music(), cache());
    ASSERT_TRUE(loaded);
    const FolderIndexer indexer(loader.loader(), 2, probe.probe());

    // Built with no previous index, so every audio file goes through the loader.
    const FolderIndex built = TestSupport::runTask(indexer.build(music(), std::nullopt));
    EXPECT_TRUE(built.hasSameContent(*loaded));

    // The loader's call count after the fresh build, kept so the second build can be checked to
    // make no calls.
    const int reads = loader.calls();
    // Given the loaded index as the previous one, with every file's time unchanged since SetUp,
    // the indexer must build the same content without reading any file again.
    const FolderIndex again = TestSupport::runTask(indexer.build(music(), *loaded));
    EXPECT_TRUE(again.hasSameContent(*loaded));
    EXPECT_EQ(loader.calls(), reads);
}

} // namespace
