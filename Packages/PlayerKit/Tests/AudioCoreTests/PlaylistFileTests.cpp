// Playlist bytes in, entries out, and tracks in, bytes out: decoding, both readers, format
// detection, resolution, the writer's golden bytes and its refusal to let names add lines.
#include "AudioCore/Import/PlaylistFile.h"
#include "AudioCore/Track.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AudioCore;
using Entry = PlaylistFile::Entry;
using Resolved = PlaylistFile::Resolved;

// gtest finds PrintTo by argument-dependent lookup, so the printer for QString must sit in Qt's
// namespace to make failing cases show the text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace AudioCore {
// Printers for Entry and Resolved live in AudioCore for the same lookup reason; a missing title or
// duration prints as "-".
inline void PrintTo(const PlaylistFile::Entry& e, std::ostream* os)
{
    *os << "{" << e.location.toStdString() << ", " << (e.title ? e.title->toStdString() : "-") << ", "
        << (e.duration ? std::to_string(*e.duration) : "-") << "}";
}
inline void PrintTo(const PlaylistFile::Resolved& r, std::ostream* os)
{
    // A Resolved holds either a File or a Skip, so when get_if finds no File, the std::get below
    // cannot throw.
    if (const auto* file = std::get_if<PlaylistFile::Resolved::File>(&r.value))
        *os << "file(" << file->path.toStdString() << ")";
    else {
        const auto& skip = std::get<PlaylistFile::Resolved::Skip>(r.value);
        *os << "skip(" << skip.location.toStdString() << ", " << skip.reason.toStdString() << ")";
    }
}
} // namespace AudioCore

namespace {

// Builds bytes from integers because QByteArray(const char*) stops at the first NUL, and the
// decoding cases need zero bytes and bytes above 0x7F.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

// --- Decoding ---------------------------------------------------------------------------------

struct DecodeCase {
    const char* id;
    QByteArray data;
    const char* extension;
    QString expected;
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

// The extension is passed in because it changes the fallback: m3u in any case falls back to
// Windows-1252, while m3u8 falls back to lenient UTF-8.
TEST_P(Decoding, GivesTheText)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(PlaylistFile::decode(c.data, QString::fromLatin1(c.extension)), c.expected);
}

// Without a mark, text with zeros in alternate bytes is read as UTF-16 in either order. Three such
// bytes are not, yet nine are, and the odd ninth byte is dropped, giving "abcd". A mark whose
// payload holds a lone surrogate (0xD800) is not UTF-16, so every byte goes through lenient UTF-8:
// FF, FE and D8 each become U+FFFD and the zeros stay NUL. 0x81 has no Windows-1252 character, so
// even for m3u it decodes as lenient UTF-8. A UTF-8 mark is stripped, and if the rest is invalid
// the usual per-extension fallback applies.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Decoding,
    testing::Values(
        DecodeCase{"utf16leWithoutMark", bytes({0x61, 0, 0x62, 0}), "m3u", QStringLiteral("ab")},
        DecodeCase{"utf16beWithoutMark", bytes({0, 0x61, 0, 0x62}), "m3u", QStringLiteral("ab")},
        DecodeCase{"threeBytesAreNeverUtf16", bytes({0x61, 0, 0x62}), "m3u",
                   QString::fromUtf8("a\0b", 3)},
        DecodeCase{"nineBytesDecodeFourPairs", bytes({0x61, 0, 0x62, 0, 0x63, 0, 0x64, 0, 0x65}), "m3u",
                   QStringLiteral("abcd")},
        DecodeCase{"asciiIsNotUtf16", QByteArray("ab\ncd\n"), "m3u", QStringLiteral("ab\ncd\n")},
        DecodeCase{"utf16leMark", bytes({0xFF, 0xFE, 0x61, 0, 0xE9, 0}), "pls", QStringLiteral("aé")},
        DecodeCase{"utf16beMark", bytes({0xFE, 0xFF, 0, 0x61, 0, 0xE9}), "pls", QStringLiteral("aé")},
        DecodeCase{"unpairedSurrogateIsNotUtf16", bytes({0xFF, 0xFE, 0x00, 0xD8, 0x61, 0x00}), "m3u8",
                   QString::fromUtf8("\xEF\xBF\xBD\xEF\xBF\xBD\x00\xEF\xBF\xBD\x61\x00", 12)},
        DecodeCase{"latin1ByteFromM3u", bytes({0xE9}), "m3u", QStringLiteral("é")},
        DecodeCase{"latin1ByteFromUpperCaseM3u", bytes({0xE9}), "M3U", QStringLiteral("é")},
        DecodeCase{"latin1ByteFromM3u8", bytes({0xE9}), "m3u8", QString(QChar(0xFFFD))},
        DecodeCase{"undefined1252ByteIsLenientUtf8", bytes({0x81, 0x41}), "m3u",
                   QString(QChar(0xFFFD)) + u'A'},
        DecodeCase{"utf8MarkIsDropped", QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9"), "m3u", QStringLiteral("café")},
        DecodeCase{"utf8MarkWithInvalidRestFallsTo1252", QByteArray("\xEF\xBB\xBF" "caf\xE9"), "m3u",
                   QStringLiteral("café")},
        DecodeCase{"utf8MarkWithInvalidRestIsLenientForM3u8", QByteArray("\xEF\xBB\xBF" "caf\xE9"), "m3u8",
                   QStringLiteral("caf") + QChar(0xFFFD)},
        DecodeCase{"plainUtf8", QByteArray("caf\xC3\xA9"), "pls", QStringLiteral("café")}),
    [](const auto& info) { return std::string(info.param.id); });

// Three texts differ only in their line endings: LF, CR alone, and CR LF. The blank line between
// the two locations is skipped. The info line attaches only to a.mp3, so b.mp3 gets neither title
// nor duration.
TEST(PlaylistFileLines, CrOnlyLfAndCrLfReadTheSame)
{
    const QList<Entry> expected{{QStringLiteral("a.mp3"), QStringLiteral("A"), 1},
                                {QStringLiteral("b.mp3"), std::nullopt, std::nullopt}};
    for (const char* text : {"#EXTM3U\n#EXTINF:1,A\na.mp3\n\nb.mp3\n", "#EXTM3U\r#EXTINF:1,A\ra.mp3\r\rb.mp3\r",
                             "#EXTM3U\r\n#EXTINF:1,A\r\na.mp3\r\n\r\nb.mp3\r\n"})
        EXPECT_EQ(PlaylistFile::parse(text, PlaylistFile::Format::m3u, "m3u"), expected) << text;
}

// --- Readers ----------------------------------------------------------------------------------

struct ReadCase {
    const char* id;
    PlaylistFile::Format format;
    const char* text;
    QList<Entry> entries;
};

class Reading : public testing::TestWithParam<ReadCase> {};

TEST_P(Reading, GivesTheEntries)
{
    const ReadCase& c = GetParam();
    // The same parse call serves both formats; only the Format argument picks the reader.
    EXPECT_EQ(PlaylistFile::parse(QByteArray(c.text), c.format, "m3u"), c.entries);
}

constexpr auto m3u = PlaylistFile::Format::m3u;
constexpr auto pls = PlaylistFile::Format::pls;

// Title and duration default to none, so entry("a.mp3") is an entry with a location only.
Entry entry(const char* location, std::optional<const char*> title = {}, std::optional<int64_t> duration = {})
{
    return Entry{QString::fromUtf8(location), title ? std::optional(QString::fromUtf8(*title)) : std::nullopt,
                 duration};
}

// In M3U, only the first comma splits, so "Artist, Title" stays whole. A duration that is
// negative, fractional, followed by attributes, or beyond int64 gives none. INT64_MAX itself is
// kept and "+7" reads as 7. The last info line before a location wins, and "#" comments in between
// keep it. In PLS, entries follow their number, not their line order. Title and Length keys
// without a matching File are dropped, as Title3 is. Keys are trimmed and matched in any case.
// Numbers may be signed, so File-1 comes before File+5. Only lines under a [playlist] header
// count, matched in any case.
INSTANTIATE_TEST_SUITE_P(
    Text, Reading,
    testing::Values(
        ReadCase{"m3uFirstCommaSplitsAnyCase", m3u, "#extinf:123,Artist, Title\nsong.mp3",
                 {entry("song.mp3", "Artist, Title", 123)}},
        ReadCase{"m3uDurationOnly", m3u, "#EXTINF:45\na.mp3", {entry("a.mp3", {}, 45)}},
        ReadCase{"m3uTrimmedParts", m3u, "#EXTINF: 45 ,  Song \na.mp3", {entry("a.mp3", "Song", 45)}},
        ReadCase{"m3uStreamWithoutDuration", m3u, "#EXTINF:-1,Radio\nhttp://radio.example/live",
                 {entry("http://radio.example/live", "Radio")}},
        ReadCase{"m3uFractionalDuration", m3u, "#EXTINF:12.5,X\na.mp3", {entry("a.mp3", "X")}},
        ReadCase{"m3uAttributesInDuration", m3u, "#EXTINF:-1 tvg-id=x,X\na.mp3", {entry("a.mp3", "X")}},
        ReadCase{"m3uPlusSign", m3u, "#EXTINF:+7,X\na.mp3", {entry("a.mp3", "X", 7)}},
        ReadCase{"m3uOverflowingDuration", m3u, "#EXTINF:9223372036854775808,X\na.mp3", {entry("a.mp3", "X")}},
        ReadCase{"m3uLargestDuration", m3u, "#EXTINF:9223372036854775807,X\na.mp3",
                 {entry("a.mp3", "X", std::numeric_limits<int64_t>::max())}},
        ReadCase{"m3uEmptyTitleIsNone", m3u, "#EXTINF:5, \na.mp3", {entry("a.mp3", {}, 5)}},
        ReadCase{"m3uLastInfoWins", m3u, "#EXTINF:1,One\n#EXTINF:2,Two\na.mp3", {entry("a.mp3", "Two", 2)}},
        ReadCase{"m3uCommentKeepsPendingInfo", m3u, "#EXTINF:3,T\n# note\na.mp3", {entry("a.mp3", "T", 3)}},
        ReadCase{"m3uTrailingInfoIsDropped", m3u, "a.mp3\n#EXTINF:3,T", {entry("a.mp3")}},
        ReadCase{"m3uInfoIsNotCarriedOver", m3u, "#EXTINF:3,T\na.mp3\nb.mp3", {entry("a.mp3", "T", 3), entry("b.mp3")}},
        ReadCase{"m3uTrimmedLocationAndBlankLine", m3u, "  a.mp3  \n   \n", {entry("a.mp3")}},
        ReadCase{"m3uHeaderNotRequired", m3u, "a.mp3", {entry("a.mp3")}},
        ReadCase{"plsOrderedByNumber", pls, "[playlist]\nFile2=b.mp3\nFile1=a.mp3\nTitle1=A\nLength1=-1\nTitle3=C",
                 {entry("a.mp3", "A"), entry("b.mp3")}},
        ReadCase{"plsKeysTrimmedAnyCase", pls, "[playlist]\n FILE1 = a.mp3\nLength1=12", {entry("a.mp3", {}, 12)}},
        ReadCase{"plsEmptyFileValue", pls, "[playlist]\nFile1=", {}},
        ReadCase{"plsKeyRestNotANumber", pls, "[playlist]\nfilename1=x", {}},
        ReadCase{"plsLaterLineReplaces", pls, "[playlist]\nFile1=a.mp3\nFile1=b.mp3", {entry("b.mp3")}},
        ReadCase{"plsSignedAndGappedNumbers", pls, "[playlist]\nFile+5=e.mp3\nFile-1=z.mp3", {entry("z.mp3"), entry("e.mp3")}},
        ReadCase{"plsOtherSectionIgnored", pls, "File1=x.mp3\n[other]\nFile2=y.mp3\n[Playlist]\nFile3=c.mp3",
                 {entry("c.mp3")}},
        ReadCase{"plsWithoutSection", pls, "File1=a.mp3", {}},
        ReadCase{"plsEmptyTitleIsNone", pls, "[playlist]\nFile1=a.mp3\nTitle1=", {entry("a.mp3")}}),
    [](const auto& info) { return std::string(info.param.id); });

// A first non-blank line of "[playlist]" in any case gives PLS even for a .m3u name. "#EXTM3U"
// first gives M3U even when "[playlist]" follows. With neither, the extension decides, and empty
// text behaves the same way.
TEST(PlaylistFileFormat, FirstNonBlankLineOrExtensionDecides)
{
    EXPECT_EQ(PlaylistFile::format("/p/list.m3u", "\n  \n[Playlist]\nFile1=a.mp3"), pls);
    EXPECT_EQ(PlaylistFile::format("/p/list.m3u", "#EXTM3U\n[playlist]\n"), m3u);
    EXPECT_EQ(PlaylistFile::format("/p/list.PLS", "a.mp3\n"), pls);
    EXPECT_EQ(PlaylistFile::format("/p/list.m3u8", ""), m3u);
    // A PLS file without a header yields nothing, whatever it holds.
    EXPECT_TRUE(PlaylistFile::parse("a.mp3\nFile1=b.mp3\n", PlaylistFile::format("/p/x.pls", "a.mp3"), "pls").isEmpty());
}

// Only a real extension counts, matched in any case. A name that is just "m3u" has none, and
// ".m3u" has no base name before the dot.
TEST(PlaylistFileNames, ExtensionsDecideAlone)
{
    EXPECT_TRUE(PlaylistFile::isPlaylist("/a/b.M3U8"));
    EXPECT_TRUE(PlaylistFile::isPlaylist("/a/b.pls"));
    EXPECT_FALSE(PlaylistFile::isPlaylist("/a/m3u"));
    EXPECT_FALSE(PlaylistFile::isPlaylist("/a/.m3u"));
    EXPECT_FALSE(PlaylistFile::isPlaylist("/a/b.mp3"));
}

// --- Resolution -------------------------------------------------------------------------------

struct ResolveCase {
    const char* id;
    const char* location;
    Resolved expected;
};

class Resolution : public testing::TestWithParam<ResolveCase> {};

TEST_P(Resolution, GivesAPathOrASkip)
{
    const ResolveCase& c = GetParam();
    // Relative locations resolve against the playlist's folder /lists/sub, never against the
    // working directory.
    EXPECT_EQ(PlaylistFile::resolve(entry(c.location), "/lists/sub/list.m3u"), c.expected);
}

// Every skipped location in these cases carries this one reason.
const QString streams = QStringLiteral("streams are not supported");

INSTANTIATE_TEST_SUITE_P(
    Locations, Resolution,
    testing::Values(
        ResolveCase{"fileUrlIsPercentDecoded", "file:///Users/me/Music/a%20b.mp3",
                    Resolved::file("/Users/me/Music/a b.mp3")},
        ResolveCase{"fileUrlAnyCase", "FILE:///x/../y.mp3", Resolved::file("/y.mp3")},
        ResolveCase{"plainPathIsLiteral", "a%20b.mp3", Resolved::file("/lists/sub/a%20b.mp3")},
        ResolveCase{"backslashes", "Music\\Album\\t.mp3", Resolved::file("/lists/sub/Music/Album/t.mp3")},
        ResolveCase{"driveLetter", "C:\\t.mp3", Resolved::file("/lists/sub/C:/t.mp3")},
        ResolveCase{"oneLetterIsNoScheme", "c://y", Resolved::file("/lists/sub/c:/y")},
        ResolveCase{"twoLetterScheme", "ab://y", Resolved::skip("ab://y", streams)},
        ResolveCase{"webStream", "https://radio.example/live", Resolved::skip("https://radio.example/live", streams)},
        ResolveCase{"folderBeforeAddress", "My Folder/http://x", Resolved::file("/lists/sub/My Folder/http:/x")},
        ResolveCase{"absolutePath", "/music/./a/../b.mp3", Resolved::file("/music/b.mp3")},
        ResolveCase{"parentFolders", "../../up.mp3", Resolved::file("/up.mp3")},
        ResolveCase{"tildeIsLiteral", "~/a.mp3", Resolved::file("/lists/sub/~/a.mp3")},
        ResolveCase{"fileUrlOfLocalhost", "file://localhost/Users/me/Music/a%20b.mp3",
                    Resolved::file("/Users/me/Music/a b.mp3")},
        ResolveCase{"fileUrlOfLocalhostAnyCase", "FILE://LocalHost/x/../y.mp3", Resolved::file("/y.mp3")},
        ResolveCase{"fileUrlOfLocalhostWithoutPath", "file://localhost", Resolved::skip("file://localhost", streams)},
        ResolveCase{"fileUrlOfLocalhostWithPort", "file://localhost:80/a.mp3",
                    Resolved::skip("file://localhost:80/a.mp3", streams)},
        ResolveCase{"fileUrlOfAnotherHost", "file://server/share/a.mp3", Resolved::skip("file://server/share/a.mp3", streams)},
        ResolveCase{"fileUrlWithoutPath", "file:", Resolved::skip("file:", streams)}),
    [](const auto& info) { return std::string(info.param.id); });

// --- Writer -----------------------------------------------------------------------------------

Track trackAt(const QString& path, const QString& artist, const QString& title, double duration)
{
    // Each track gets a fresh id; only the source path, artist, title and duration feed the
    // writer.
    Track track;
    track.id = QUuid::createUuid();
    track.title = title;
    track.artist = artist;
    track.duration = duration;
    track.source = Track::Source{path};
    return track;
}

// Tracks under /music are written relative to this playlist's folder.
const QString playlist = QStringLiteral("/music/list.m3u");

// 185.5 seconds rounds to 186, and the name is "artist - title". PLS writes NumberOfEntries and
// Version=2 after the entries. An empty list still writes the header.
TEST(PlaylistFileWriter, GoldenBytes)
{
    const QList<Track> one{trackAt("/music/Sub/t.mp3", "A", "T", 185.5)};
    const auto written = PlaylistFile::serialize(one, m3u, playlist);
    EXPECT_EQ(written.data, QByteArray("#EXTM3U\n#EXTINF:186,A - T\nSub/t.mp3\n"));
    EXPECT_EQ(written.written, 1);
    EXPECT_EQ(written.skipped, 0);
    EXPECT_EQ(PlaylistFile::serialize(one, pls, playlist).data,
              QByteArray("[playlist]\nFile1=Sub/t.mp3\nTitle1=A - T\nLength1=186\nNumberOfEntries=1\nVersion=2\n"));

    const auto emptyM3U = PlaylistFile::serialize({}, m3u, playlist);
    EXPECT_EQ(emptyM3U.data, QByteArray("#EXTM3U\n"));
    EXPECT_EQ(emptyM3U.written, 0);
    EXPECT_EQ(PlaylistFile::serialize({}, pls, playlist).data, QByteArray("[playlist]\nNumberOfEntries=0\nVersion=2\n"));
}

struct SecondsCase {
    double duration;
    const char* written;
};

TEST(PlaylistFileWriter, SecondsAreRoundedOrMinusOne)
{
    const SecondsCase cases[] = {{0, "-1"}, {std::nan(""), "-1"}, {INFINITY, "-1"}, {1e300, "-1"},
                                 {-3, "-1"}, {2.5, "3"}, {2.4, "2"}, {9.2e18, "9200000000000000000"}};
    for (const SecondsCase& c : cases) {
        const auto data = PlaylistFile::serialize({trackAt("/music/a.mp3", "", "T", c.duration)}, m3u, playlist).data;
        EXPECT_EQ(data, QByteArray("#EXTM3U\n#EXTINF:") + c.written + ",T\na.mp3\n") << c.duration;
    }
}

// "/musicals" shares the text "/music" but is not inside that folder, so it stays absolute. A
// relative path gets "./" when it starts with "#" (it would read as a comment) or a space (it
// would be trimmed), or when its first segment holds ":" (it would read as a scheme). A colon in a
// later segment, as in "a/b:c.mp3", needs no prefix.
TEST(PlaylistFileWriter, PathsOutsideTheFolderAreAbsoluteAndRiskyOnesEscaped)
{
    const QList<Track> tracks{trackAt("/elsewhere/x.mp3", "", "", 1), trackAt("/music/#1 Hits/a.mp3", "", "", 1),
                              trackAt("/music/ a.mp3", "", "", 1), trackAt("/music/a:b/c.mp3", "", "", 1),
                              trackAt("/music/a/b:c.mp3", "", "", 1), trackAt("/musicals/x.mp3", "", "", 1)};
    EXPECT_EQ(PlaylistFile::serialize(tracks, m3u, playlist).data,
              QByteArray("#EXTM3U\n#EXTINF:1,\n/elsewhere/x.mp3\n#EXTINF:1,\n./#1 Hits/a.mp3\n#EXTINF:1,\n./ a.mp3\n"
                         "#EXTINF:1,\n./a:b/c.mp3\n#EXTINF:1,\na/b:c.mp3\n#EXTINF:1,\n/musicals/x.mp3\n"));
    // A playlist at the root writes every path relative to "/".
    EXPECT_EQ(PlaylistFile::serialize({trackAt("/a.mp3", "", "", 1)}, m3u, "/list.m3u").data,
              QByteArray("#EXTM3U\n#EXTINF:1,\na.mp3\n"));
}

TEST(PlaylistFileWriter, LineBreaksCannotInjectEntries)
{
    // In names (from outside tags) every line break becomes one space.
    const auto named = PlaylistFile::serialize({trackAt("/music/Sub/t.mp3", "A", "T\nx.mp3", 185.5)}, m3u, playlist);
    // The newline inside the title becomes a space, so "x.mp3" stays part of the info line rather
    // than becoming a location.
    EXPECT_EQ(named.data, QByteArray("#EXTM3U\n#EXTINF:186,A - T x.mp3\nSub/t.mp3\n"));
    const QString breaks = QStringLiteral("a\rb\r\nc") + QChar(0x85) + u'd' + QChar(0x2028) + u'e' + QChar(0x2029)
        + QStringLiteral("f\x0B\x0Cg");
    // Each break character is replaced on its own, so CR LF yields two spaces, and so do the
    // adjacent vertical tab and form feed.
    const auto allBreaks = PlaylistFile::serialize({trackAt("/music/t.mp3", "", breaks, 1)}, m3u, playlist);
    EXPECT_EQ(allBreaks.data, QByteArray("#EXTM3U\n#EXTINF:1,a b  c d e f  g\nt.mp3\n"));

    // A path holding a line break is left out and counted.
    const auto badPath = PlaylistFile::serialize({trackAt("/music/a\nhttp://evil/x.mp3", "", "T", 1)}, m3u, playlist);
    EXPECT_EQ(badPath.data, QByteArray("#EXTM3U\n"));
    EXPECT_EQ(badPath.written, 0);
    EXPECT_EQ(badPath.skipped, 1);

    const QList<Track> tracks{trackAt("/music/a.mp3", "", "A", 1), trackAt("/music/b\r.mp3", "", "B", 2),
                              trackAt("/music/c.mp3", "", "C", 3)};
    // The middle track's path holds a CR, so it is skipped; PLS numbering stays contiguous, and
    // c.mp3 becomes File2 with NumberOfEntries=2.
    const auto numbered = PlaylistFile::serialize(tracks, pls, playlist);
    EXPECT_EQ(numbered.data, QByteArray("[playlist]\nFile1=a.mp3\nTitle1=A\nLength1=1\nFile2=c.mp3\nTitle2=C\n"
                                        "Length2=3\nNumberOfEntries=2\nVersion=2\n"));
    EXPECT_EQ(numbered.written, 2);
    EXPECT_EQ(numbered.skipped, 1);
}

// Commas, a leading "#", a colon in a folder name and "=" in names and paths must all survive
// writing and reading in both formats.
TEST(PlaylistFileWriter, RoundTripKeepsLocationsTitlesAndDurations)
{
    const QList<Track> tracks{trackAt("/music/a, b.mp3", "X, Y", "T, 1", 10), trackAt("/music/#c.mp3", "", "#t", 20),
                              trackAt("/music/d:e/f.mp3", "", "k=v", 30), trackAt("/music/g=h.mp3", "A", "=", 40),
                              trackAt("/other/i.mp3", "", "", 0)};
    for (const auto format : {m3u, pls}) {
        const QByteArray data = PlaylistFile::serialize(tracks, format, playlist).data;
        // Detection must pick PLS from the header even though the playlist path ends in .m3u.
        ASSERT_EQ(PlaylistFile::format(playlist, data), format);
        const QList<Entry> entries = PlaylistFile::parse(data, format, "m3u");
        ASSERT_EQ(entries.size(), tracks.size());
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            const Track& track = tracks[i];
            EXPECT_EQ(PlaylistFile::resolve(entries[i], playlist), Resolved::file(track.source.filePath));
            const QString name = track.artist.isEmpty() ? track.title : track.artist + " - " + track.title;
            EXPECT_EQ(entries[i].title, name.isEmpty() ? std::nullopt : std::optional(name));
            // Durations here are whole seconds, so the read-back value equals the truncated track
            // duration. Zero was written as -1 and reads back as none.
            EXPECT_EQ(entries[i].duration, track.duration > 0 ? std::optional<int64_t>(int64_t(track.duration))
                                                              : std::nullopt);
        }
    }
}

} // namespace
