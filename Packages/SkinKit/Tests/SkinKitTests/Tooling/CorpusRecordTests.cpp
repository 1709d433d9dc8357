/*
 * Covers the record formats of the corpus tooling. CorpusRecord lines are written as compact JSON
 * and read back through CorpusJson. The CorpusFile listing is encoded and strictly decoded.
 * CorpusRunner::readRecords and readManifest skip lines they cannot use. The helpers decorate,
 * skinName and progressLine are checked on their own. Writing and reading are tested as a round
 * trip, so the two sides must agree on every key.
 */
#include "SkinKit/Tooling/CorpusFile.h"
#include "SkinKit/Tooling/CorpusJson.h"
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusRunner.h"
#include "TestSupport/TemporaryFolder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

// Gives each key the line test expects a non-empty value, so the line carries all of them and the
// round trip compares each.
CorpusRecord fullRecord()
{
    CorpusRecord record("result");
    record.i = 7;
    record.path = "a/b.wsz";
    record.name = "b";
    record.md5 = "0123456789abcdef0123456789abcdef";
    record.size = 1234;
    record.entries = 17;
    record.status = "partial";
    record.mainWindowComplete = true;
    record.warnings = QStringList {"Missing balance.bmp"};
    record.fallbacks = QStringList {"x", "y"};
    record.error = "e";
    record.parseMs = 3.5;
    record.renderMs = 1.5;
    record.ms = 5;
    record.of = "a/a.wsz";
    record.restart = 2;
    record.footprintMiB = 99;
    record.t = 1700000000.25;
    record.museumUrl = "https://example.org/skin/x";
    record.nsfw = false;
    return record;
}

// Parses a line to JSON and then to a record; nullopt at either step means the line is rejected.
std::optional<CorpusRecord> decode(const QByteArray& line)
{
    const std::optional<CorpusJson> json = CorpusJson::parse(line);
    return json ? CorpusRecord::fromJson(*json) : std::nullopt;
}

} // namespace

// Keys come out in ascending order with no spacing. Absent optional fields are left out rather
// than written as null. The line ends with a single line feed after the closing brace. Slashes in
// the path and URL are not escaped here, unlike in the listing.
TEST(CorpusRecord, LineHasSortedKeysNoWhitespaceAndOneLineFeed)
{
    CorpusRecord end("end");
    end.t = 1.5;
    EXPECT_EQ(end.toLine(), QByteArray("{\"event\":\"end\",\"t\":1.5}\n"));

    const QByteArray line = *fullRecord().toLine();
    QStringList keys;
    const QRegularExpression key("\"(\\w+)\":");
    for (auto it = key.globalMatch(QString::fromUtf8(line)); it.hasNext();)
        keys.append(it.next().captured(1));
    EXPECT_EQ(keys, (QStringList {"entries", "error", "event", "fallbacks", "footprintMiB", "i",
                                  "mainWindowComplete", "md5", "ms", "museumUrl", "name", "nsfw",
                                  "of", "parseMs", "path", "renderMs", "restart", "size", "status",
                                  "t", "warnings"}));
    EXPECT_TRUE(line.contains("\"path\":\"a/b.wsz\""));
    EXPECT_TRUE(line.contains("\"museumUrl\":\"https://example.org/skin/x\""));
    EXPECT_FALSE(line.contains("null"));
    // The only space in the line is the one in "Missing balance.bmp".
    EXPECT_EQ(line.count(' '), 1); // only inside the warning's text
    EXPECT_TRUE(line.endsWith("]}\n"));
    EXPECT_EQ(line.count('\n'), 1);

    EXPECT_EQ(decode(line), fullRecord());
}

// toLine yields nothing rather than write NaN or infinity, which JSON cannot express.
TEST(CorpusRecord, ARecordHoldingANonFiniteNumberHasNoLine)
{
    CorpusRecord record("result");
    record.ms = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(record.toLine());
    record.ms = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(record.toLine());
}

// The listing escapes '/' as "\/", and decoding restores the original path.
TEST(CorpusRecord, ListingEscapesSlashes)
{
    const QByteArray listing = CorpusFile::encodeListing({{"a/b.wsz", "00", 3}});
    EXPECT_EQ(listing, QByteArray("[{\"path\":\"a\\/b.wsz\",\"md5\":\"00\",\"size\":3}]"));
    EXPECT_EQ(CorpusFile::decodeListing(listing), (QList<CorpusFile> {{"a/b.wsz", "00", 3}}));
}

// Refused inputs: empty text, a non-array, a missing size, a fractional size, a non-string path, a
// non-object element and a repeated path. Accepted: an empty array, keys in any order, 2.0 as the
// integer 2, and unknown keys, even when null.
TEST(CorpusRecord, ListingIsReadStrictly)
{
    for (const char* bad : {"", "{}", "[{\"path\":\"a\",\"md5\":\"m\"}]",
                            "[{\"path\":\"a\",\"md5\":\"m\",\"size\":1.5}]",
                            "[{\"path\":1,\"md5\":\"m\",\"size\":1}]", "[1]",
                            "[{\"path\":\"a\",\"md5\":\"m\",\"size\":1},{\"path\":\"a\",\"md5\":\"n\",\"size\":2}]"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CorpusFile::decodeListing(bad));
    }
    EXPECT_EQ(CorpusFile::decodeListing("[]"), QList<CorpusFile>());
    EXPECT_EQ(CorpusFile::decodeListing("[{\"size\":2.0,\"md5\":\"m\",\"path\":\"p\",\"x\":null}]"),
              (QList<CorpusFile> {{"p", "m", 2}}));
}

// A record must be an object with a string event. Integers must be whole and in range, so 1e30 is
// refused. nsfw must be a boolean and warnings must all be strings. 3.0 reads as 3, a null field
// counts as absent, and unknown keys are ignored.
TEST(CorpusRecord, DecodingRejectsWrongTypesAndReadsNullAsAbsent)
{
    for (const char* bad : {"{\"event\":\"result\",\"i\":\"3\"}", "{\"event\":\"result\",\"i\":1.5}",
                            "{\"event\":\"result\",\"i\":1e30}", "{\"event\":\"result\",\"nsfw\":1}",
                            "{\"event\":\"result\",\"warnings\":[\"a\",1]}", "{\"status\":\"ok\"}",
                            "{\"event\":3}", "[\"event\"]"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(decode(bad));
    }
    CorpusRecord expected("result");
    expected.i = 3;
    EXPECT_EQ(decode("{\"event\":\"result\",\"i\":3.0,\"path\":null,\"other\":[1]}"), expected);
}

// Only lines that decode are kept. A trailing CR, blank lines, prose and a truncated last line are
// tolerated, and a missing file gives an empty list.
TEST(CorpusRecord, ReadRecordsSkipsWhatDoesNotDecode)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.write(
        "results.jsonl",
        "{\"event\":\"start\",\"path\":\"a.wsz\"}\r\n"
        "\n\n"
        "This line is prose.\n"
        "{\"path\":\"no-event.wsz\"}\n"
        "{\"event\":\"result\",\"i\":\"3\"}\n"
        "{\"event\":\"result\",\"path\":\"a.wsz\",\"status\":\"ok\"}\n"
        "{\"event\":\"start\",\"path\":\"b.w");
    const QList<CorpusRecord> records = CorpusRunner::readRecords(path);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].event, "start");
    EXPECT_EQ(records[1].status, "ok");
    EXPECT_TRUE(CorpusRunner::readRecords(folder.filePath("missing.jsonl")).isEmpty());
}

// Entries are keyed by the lower-cased md5, and a later line for a key replaces the earlier one
// completely. The second AAAA line has no URL, so the entry falls back to museumSkinPageBase plus
// the md5 as written, and its nsfw false wins. Lines without a string md5 are skipped. A
// non-string URL or a non-boolean nsfw falls back to the base page and false. That leaves three
// entries.
TEST(CorpusRecord, ManifestKeysByLowerCaseMd5AndLaterLinesWin)
{
    TestSupport::TemporaryFolder folder;
    const QString base = QString(CorpusRunner::museumSkinPageBase);
    const QString path = folder.write(
        "manifest.jsonl",
        "{\"md5\":\"AAAA\",\"museum_url\":\"https://m/first\",\"nsfw\":true}\n"
        "not json\n"
        "[1,2]\n"
        "{\"md5\":5}\n"
        "{\"museum_url\":\"https://m/none\"}\n"
        "{\"md5\":\"AAAA\",\"nsfw\":false}\n"
        "{\"md5\":\"bbbb\",\"museum_url\":7,\"nsfw\":1}\n"
        "{\"md5\":\"cccc\",\"museum_url\":\"https://m/c\",\"nsfw\":true}");
    const CorpusRunner::Manifest manifest = CorpusRunner::readManifest(path);
    EXPECT_EQ(manifest.size(), 3);
    EXPECT_EQ(manifest.value("aaaa"), (CorpusRunner::ManifestEntry {base + "AAAA", false}));
    EXPECT_EQ(manifest.value("bbbb"), (CorpusRunner::ManifestEntry {base + "bbbb", false}));
    EXPECT_EQ(manifest.value("cccc"), (CorpusRunner::ManifestEntry {"https://m/c", true}));
    EXPECT_TRUE(CorpusRunner::readManifest(folder.filePath("missing")).isEmpty());
}

// A manifest hit copies the URL and nsfw. Without a hit, a modern skin gets neither, while a
// failed one gets the base page and no nsfw. A record without an md5 comes back unchanged.
TEST(CorpusRecord, DecorateAddsTheMuseumPage)
{
    const QString base = QString(CorpusRunner::museumSkinPageBase);
    const CorpusRunner::Manifest manifest {{"aaaa", {"https://m/a", true}}};
    auto result = [](const char* status, const char* md5) {
        CorpusRecord record("result");
        record.status = status;
        record.md5 = md5;
        return record;
    };

    const CorpusRecord known = CorpusRunner::decorate(result("modern", "aaaa"), manifest);
    EXPECT_EQ(known.museumUrl, "https://m/a");
    EXPECT_EQ(known.nsfw, true);

    const CorpusRecord modern = CorpusRunner::decorate(result("modern", "bbbb"), manifest);
    EXPECT_FALSE(modern.museumUrl);
    EXPECT_FALSE(modern.nsfw);

    const CorpusRecord failed = CorpusRunner::decorate(result("failed", "bbbb"), manifest);
    EXPECT_EQ(failed.museumUrl, base + "bbbb");
    EXPECT_FALSE(failed.nsfw);

    CorpusRecord noMd5("result");
    noMd5.status = "ok";
    EXPECT_EQ(CorpusRunner::decorate(noMd5, manifest), noMd5);
}

// Only the last extension is removed, and a name with no dot stays as it is.
TEST(CorpusRecord, SkinNameDropsFolderAndLastExtension)
{
    EXPECT_EQ(CorpusRunner::skinName("classic/Foo Bar.wsz"), "Foo Bar");
    EXPECT_EQ(CorpusRunner::skinName("a.b.wsz"), "a.b");
    EXPECT_EQ(CorpusRunner::skinName("plain"), "plain");
}

// Each share is its count over done, to one decimal: 150 of 200 gives 75.0%. Zero done prints 0.0%
// instead of dividing by zero. Statuses other than the four shown are left out. The total is
// printed as given, even when it is negative.
TEST(CorpusRecord, ProgressLineShowsSharesOfDone)
{
    EXPECT_EQ(CorpusRunner::progressLine(200, 400, {{"ok", 150}, {"partial", 30}, {"failed", 16}, {"modern", 4}}),
              "[200/400] ok 75.0% partial 15.0% failed 8.0% modern 2.0%");
    EXPECT_EQ(CorpusRunner::progressLine(0, 0, {}), "[0/0] ok 0.0% partial 0.0% failed 0.0% modern 0.0%");
    EXPECT_EQ(CorpusRunner::progressLine(3, -2, {{"ok", 1}, {"crashed", 2}}),
              "[3/-2] ok 33.3% partial 0.0% failed 0.0% modern 0.0%");
}
