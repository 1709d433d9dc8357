/*
 * Tests the queue store's JSON round trip against a golden file and against Qt's own JSON writer,
 * its atomic saves and how they fail, where its default path lands, and how loading treats a
 * missing file, a damaged file and each reading rule in a table of hand-built documents. Snapshots
 * come from twoItems(). encode and decode are called directly where no file is needed, while save,
 * load, loadQueue and loadOrSetAside go through a temporary folder. LogCapture records the store's
 * log lines, so a test can demand exactly one warning or none.
 */
#include "LocalPlayback/QueueStore.h"

#include "Support/AppPaths.h"
#include "Support/AtomicFile.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using AudioCore::RepeatMode;
using AudioCore::Track;
using LocalPlayback::LocalQueueItem;
using LocalPlayback::QueueSnapshot;
using LocalPlayback::QueueStore;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

// Reads a fixture from the folder that LOCALPLAYBACK_GOLDEN_DIR names. A failed open is only a
// non-fatal expectation naming the file, and the empty read then fails the comparison that uses
// it.
QByteArray golden(const char* name)
{
    QFile file(QStringLiteral(LOCALPLAYBACK_GOLDEN_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The fixture snapshot: a first track with every optional field set and a track MediaID, and a
// second with an empty artist, every optional absent and no MediaID. The current row is 1, repeat
// is all and shuffle is off; two-items.json holds exactly its encoding.
QueueSnapshot twoItems()
{
    Track first{QUuid::fromString(QStringLiteral("0f1e2d3c-4b5a-4978-8796-a5b4c3d2e1f0")),
                QStringLiteral("Intro"),
                QStringLiteral("Band"),
                QStringLiteral("Live"),
                215.5,
                320,
                44100.0,
                2,
                Track::Source::file(QStringLiteral("/music/Band/Live/01 Intro.flac"))};
    Track second{QUuid::fromString(QStringLiteral("123e4567-e89b-42d3-a456-426614174000")),
                 QStringLiteral("Outro"),
                 QString(),
                 std::nullopt,
                 180,
                 std::nullopt,
                 std::nullopt,
                 std::nullopt,
                 Track::Source::file(QStringLiteral("/music/x.mp3"))};
    return QueueSnapshot{{LocalQueueItem{first, MediaID(MediaKind::track, QStringLiteral("t1"))},
                          LocalQueueItem{second, std::nullopt}},
                         1,
                         RepeatMode::all,
                         false};
}

// Checks that the read paths agree: loadQueue gives the snapshot along with a count of dropped
// items, and load gives the snapshot alone.
TEST(QueueStore, SavesTheGoldenBytesAndLoadsThemBackEqual)
{
    TestSupport::TemporaryFolder folder;
    // The "app" folder is not there in a fresh temporary folder, so the save has to create it as
    // well.
    const QueueStore store(folder.filePath(QStringLiteral("app/queue.json")));
    store.save(twoItems());

    // Compares bytes, not parsed JSON, so key order, spacing and the form of each number all have
    // to match the golden file.
    EXPECT_EQ(folder.read(QStringLiteral("app/queue.json")), golden("two-items.json"));
    const auto loaded = store.loadQueue();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->snapshot, twoItems());
    EXPECT_EQ(loaded->droppedItems, 0);
    EXPECT_EQ(store.load(), twoItems());
}

// An absent current row must leave the key out altogether rather than write null. The top object
// then opens straight with the items array, which shows the keys come in sorted order.
TEST(QueueStore, WritesNoCurrentIndexWithoutACurrentRow)
{
    QueueSnapshot snapshot = twoItems();
    snapshot.currentIndex.reset();
    const QByteArray bytes = QueueStore::encode(snapshot);

    EXPECT_FALSE(bytes.contains("currentIndex"));
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_TRUE(bytes.startsWith("{\"items\":["));
    // decode works on bytes with no file involved and gives the same loaded-queue shape as
    // loadQueue.
    EXPECT_EQ(QueueStore::decode(bytes)->snapshot, snapshot);
}

// NaN and the infinities have no JSON number form. The store writes a non-finite duration as 0 and
// leaves out a non-finite sample rate, so the sample rate loads back as absent.
TEST(QueueStore, NonFiniteDurationAndRateSaveAsZeroAndAbsent)
{
    QueueSnapshot snapshot = twoItems();
    snapshot.items[0].track.duration = std::nan("");
    snapshot.items[0].track.sampleRate = std::numeric_limits<double>::infinity();
    snapshot.items[1].track.duration = -std::numeric_limits<double>::infinity();

    TestSupport::TemporaryFolder folder;
    const QueueStore store(folder.filePath(QStringLiteral("queue.json")));
    store.save(snapshot);
    const auto loaded = store.load();

    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->items.size(), 2);
    EXPECT_EQ(loaded->items[0].track.duration, 0.0);
    EXPECT_FALSE(loaded->items[0].track.sampleRate);
    EXPECT_EQ(loaded->items[1].track.duration, 0.0);
}

// The file as Qt's JSON writer gives it for the same values: the form every earlier file has.
QByteArray qtWriterBytes(const QueueSnapshot& snapshot)
{
    // QJsonObject keeps its keys sorted, so the insertion order below does not matter. The output
    // lists keys alphabetically, and that is the order the store has to reproduce.
    QJsonArray items;
    for (const LocalQueueItem& entry : snapshot.items) {
        const Track& track = entry.track;
        QJsonObject object;
        if (track.album)
            object.insert(QStringLiteral("album"), *track.album);
        object.insert(QStringLiteral("artist"), track.artist);
        if (track.bitrate)
            object.insert(QStringLiteral("bitrate"), *track.bitrate);
        if (track.channels)
            object.insert(QStringLiteral("channels"), *track.channels);
        object.insert(QStringLiteral("duration"), track.duration);
        // Upper case and without braces; the idInBraces and idLowerCase rows of the load table
        // probe this form from the reading side.
        object.insert(QStringLiteral("id"), track.id.toString(QUuid::WithoutBraces).toUpper());
        if (entry.id)
            object.insert(QStringLiteral("mediaID"), entry.id->toJson());
        if (track.sampleRate)
            object.insert(QStringLiteral("sampleRate"), *track.sampleRate);
        object.insert(QStringLiteral("source"),
                      QJsonObject{{QStringLiteral("kind"), QStringLiteral("file")},
                                  {QStringLiteral("path"), track.source.filePath}});
        object.insert(QStringLiteral("title"), track.title);
        items.append(object);
    }
    QJsonObject top;
    if (snapshot.currentIndex)
        top.insert(QStringLiteral("currentIndex"), *snapshot.currentIndex);
    top.insert(QStringLiteral("items"), items);
    // Fixed at "all" because every snapshot given to this helper comes from twoItems(), which sets
    // repeat to all.
    top.insert(QStringLiteral("repeat"), QStringLiteral("all"));
    top.insert(QStringLiteral("shuffle"), snapshot.isShuffled);
    top.insert(QStringLiteral("version"), 1);
    // Compact form: no spaces and no line breaks.
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// Text with quotes, backslashes, short escapes, control characters, DEL, non-ASCII, a surrogate
// pair, lone surrogates, a line separator and U+FFFF has to come out byte for byte as Qt's writer
// gives it. So does a spread of doubles: both zeros, integers around 2 to the 53rd, exponent
// thresholds, the largest and smallest doubles, and negatives.
TEST(QueueStore, WritesTheBytesOfQtsJSONWriterForAwkwardTextAndNumbers)
{
    // The x between the lone high and low surrogates keeps them from pairing into one character.
    const QString awkward = QStringLiteral("q\"b\\s/\b\f\n\r\t") + QChar(0x01) + QChar(0x1f)
                          + QChar(0x7f) + QStringLiteral("é€") + QString::fromUcs4(U"\U0001F3B5")
                          + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00) + QChar(0x2028)
                          + QChar(0xFFFF);
    const double numbers[] = {0.0, -0.0, 1, 180, 215.5, 44100, 1e5, 1e6, 1.5e6, 9.1e15,
                              9007199254740992.0, 9007199254741000.0, 1e16, 1e-5, 0.1,
                              1.7976931348623157e308, 5e-324, -2.5, -500000};
    QueueSnapshot snapshot = twoItems();
    snapshot.isShuffled = true;
    snapshot.items[0].track.title = awkward;
    snapshot.items[0].track.artist = awkward;
    snapshot.items[0].track.album = awkward;
    snapshot.items[0].track.source.filePath = awkward;
    snapshot.items[0].id = MediaID(MediaKind::album, awkward);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int; together with
    // the maximum on channels, this covers the full range of the integer fields.
    snapshot.items[0].track.bitrate = -2147483647 - 1;
    snapshot.items[0].track.channels = 2147483647;
    // Each number gets its own copy of the second item, with a fresh UUID so no two items share an
    // id. The number becomes the duration and its negation the sample rate, so both signs pass
    // through both fields.
    for (const double number : numbers) {
        LocalQueueItem entry = snapshot.items[1];
        entry.track.id = QUuid::createUuid();
        entry.track.duration = number;
        entry.track.sampleRate = -number;
        snapshot.items.append(entry);
    }

    EXPECT_EQ(QueueStore::encode(snapshot), qtWriterBytes(snapshot));
}

// Two folder levels above queue.json are missing, so save has to create the whole chain.
TEST(QueueStore, SavingCreatesTheMissingApplicationFolder)
{
    TestSupport::TemporaryFolder folder;
    const QueueStore store(folder.filePath(QStringLiteral("data/co.quorbel.tavlen/queue.json")));
    store.save(twoItems());
    EXPECT_EQ(store.load(), twoItems());
}

// A regular file stands where the folder belongs, so creating the folder fails. save throws
// AtomicFileError of kind folderNotCreated with a non-empty description, and the blocking file
// keeps its content and stays a file.
TEST(QueueStore, APlainFileInTheFolderPlaceFailsTheSaveAndStaysWhole)
{
    TestSupport::TemporaryFolder folder;
    const QString blocker = folder.write(QStringLiteral("co.quorbel.tavlen"), "not a folder");
    const QueueStore store(folder.filePath(QStringLiteral("co.quorbel.tavlen/queue.json")));

    try {
        store.save(twoItems());
        // Reached only if save returns normally; an exception of any other type escapes and fails
        // the test too.
        FAIL() << "the save succeeded";
    } catch (const Support::AtomicFileError& error) {
        EXPECT_EQ(error.kind, Support::AtomicFileError::Kind::folderNotCreated);
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_EQ(folder.read(QStringLiteral("co.quorbel.tavlen")), QByteArray("not a folder"));
    EXPECT_TRUE(QFileInfo(blocker).isFile());
}

// After a first save, the folder is made read-only so the replacement cannot be written there, and
// the earlier file must survive unchanged.
TEST(QueueStore, AFailedWriteLeavesTheOldFileByteForByte)
{
    // Root ignores permission bits, so the write would succeed and the test would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    TestSupport::TemporaryFolder folder;
    const QueueStore store(folder.filePath(QStringLiteral("app/queue.json")));
    store.save(twoItems());
    const QByteArray before = folder.read(QStringLiteral("app/queue.json"));
    QFile::setPermissions(folder.filePath(QStringLiteral("app")),
                          QFile::ReadOwner | QFile::ExeOwner);

    QueueSnapshot changed = twoItems();
    changed.items.removeLast();
    EXPECT_THROW(store.save(changed), Support::AtomicFileError);
    // Write permission comes back before the read, and so the temporary folder can be removed
    // afterwards.
    QFile::setPermissions(folder.filePath(QStringLiteral("app")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(folder.read(QStringLiteral("app/queue.json")), before);
}

// The path is the parent of the application data folder, then a folder named by the identifier,
// then queue.json. Without an argument, the application's own identifier is used.
TEST(QueueStore, DefaultURLSitsBesideTheDataFolderUnderTheIdentifier)
{
    const QString parent = QFileInfo(Support::AppPaths::dataFolder()).absolutePath();
    EXPECT_EQ(QueueStore::defaultURL(), parent + QStringLiteral("/co.quorbel.tavlen/queue.json"));
    EXPECT_EQ(QueueStore::defaultURL(QStringLiteral("org.example.other")),
              parent + QStringLiteral("/org.example.other/queue.json"));
}

// A file that is not there counts as a normal start: no queue, nothing set aside, no log line, and
// nothing created in the folder.
TEST(QueueStore, AMissingFileLoadsAsAbsentWithoutALogLine)
{
    TestSupport::TemporaryFolder folder;
    TestSupport::LogCapture log;

    const QueueStore::LoadOutcome outcome = QueueStore(folder.filePath(QStringLiteral("queue.json"))).loadOrSetAside();

    EXPECT_FALSE(outcome.queue);
    EXPECT_FALSE(outcome.setAsidePath);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// What a user's disk leaves in the queue's place: each is set aside whole under a free
// ".corrupt" name (an older damaged copy stays), with one warning, and the path is free for the
// next save.
TEST(QueueStore, ADamagedFileOrAFolderInItsPlaceIsSetAsideWithOneWarning)
{
    // One kind of damage; id labels the trace of each pass through the loop.
    struct Case {
        const char* id;
        // Puts the damage at "queue.json" in the folder.
        std::function<void(const TestSupport::TemporaryFolder& folder)> make;
    };
    // A full encoding, so the truncated case is valid JSON cut off halfway.
    const QByteArray whole = QueueStore::encode(twoItems());
    const std::vector<Case> cases{
        {"truncated", [&whole](const auto& folder) { folder.write(QStringLiteral("queue.json"), whole.left(whole.size() / 2)); }},
        {"random bytes",
         [](const auto& folder) { folder.write(QStringLiteral("queue.json"), QByteArray("\x8f\x00\xfe{\x13\x7f", 6)); }},
        {"a folder", [](const auto& folder) { folder.write(QStringLiteral("queue.json/inside"), "kept"); }},
        {"a FIFO",
         [](const auto& folder) {
             // mkfifo puts a named pipe at the path. ASSERT only returns from the lambda, but the
             // failure still marks the test.
             ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("queue.json"))).constData(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TestSupport::TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("queue.json"));
        // An older .corrupt copy is already there, so setting aside must move on to the next free
        // name rather than overwrite it.
        folder.write(QStringLiteral("queue.json.corrupt"), "older");
        c.make(folder);
        TestSupport::LogCapture log;

        const QueueStore::LoadOutcome outcome = QueueStore(path).loadOrSetAside();

        // The plain .corrupt name is taken, so the next free name carries the number 2.
        const QString aside = path + QStringLiteral(".2.corrupt");
        EXPECT_FALSE(outcome.queue);
        EXPECT_EQ(outcome.setAsidePath, aside);
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("co.quorbel.tavlen.QueueStore: damaged queue file moved "
                                                          "aside to %1; starting with an empty queue")
                                               .arg(aside)});
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(QFileInfo::exists(aside));
        EXPECT_EQ(folder.read(QStringLiteral("queue.json.corrupt")), QByteArray("older"));
        // A folder moves aside with its content inside it.
        if (QString(c.id) == QLatin1String("a folder")) {
            EXPECT_EQ(folder.read(QStringLiteral("queue.json.2.corrupt/inside")), QByteArray("kept"));
        }
        // The path is free again, so a normal save writes the full encoding there.
        QueueStore(path).save(twoItems());
        EXPECT_EQ(folder.read(QStringLiteral("queue.json")), whole);
    }
}

// Entries of the load table. A is an entry whose source is not a file.
const char* const kEntryA =
    R"({"artist":"","duration":1,"id":"AAAAAAAA-0000-4000-8000-000000000001","source":{"kind":"url","path":"/a"},"title":"A"})";
const char* const kEntryB =
    R"({"artist":"","duration":2,"id":"BBBBBBBB-0000-4000-8000-000000000002","source":{"kind":"file","path":"/b"},"title":"B"})";
const char* const kEntryC =
    R"({"artist":"","duration":3,"id":"CCCCCCCC-0000-4000-8000-000000000003","source":{"kind":"file","path":"/c"},"title":"C"})";

// One row of the load table. If absent is set, the file must be set aside; otherwise titles,
// currentIndex, dropped and repeat are what the loaded queue must show.
struct LoadCase {
    const char* name;
    QByteArray json;
    bool absent = false;
    QStringList titles = {};
    std::optional<int> currentIndex = std::nullopt;
    // The number of items dropped for an unknown kind; it also decides whether exactly one
    // dropped-items line is logged.
    qsizetype dropped = 0;
    RepeatMode repeat = RepeatMode::off;
};

// Wraps an items list in a top object with repeat off, shuffle false and the given version. extra
// is spliced in before items, so it carries its own trailing comma; for example, empty items and
// no extra give {"items":[],"repeat":"off","shuffle":false,"version":1}. Rows edit the result with
// replace to change repeat or to drop the shuffle pair.
QByteArray top(const QByteArray& items, const QByteArray& extra = {},
               const QByteArray& version = "1")
{
    return "{" + extra + "\"items\":[" + items + "],\"repeat\":\"off\",\"shuffle\":false,"
           + "\"version\":" + version + "}";
}

// A minimal valid file entry titled X with no id; any fields are appended after the title,
// following a comma.
QByteArray item(const QByteArray& fields)
{
    return R"({"artist":"","duration":1,"source":{"kind":"file","path":"/x"},"title":"X")"
           + (fields.isEmpty() ? QByteArray() : "," + fields) + "}";
}

// Entries in order A, B, C. Loading drops A, whose source is not a file, and leaves B and C.
const QByteArray kABC = QByteArray(kEntryA) + "," + kEntryB + "," + kEntryC;

class QueueStoreLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(QueueStoreLoad, FollowsTheReadingRules)
{
    const LoadCase& c = GetParam();
    TestSupport::TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("queue.json"), c.json);
    TestSupport::LogCapture log;

    const QueueStore::LoadOutcome outcome = QueueStore(path).loadOrSetAside();
    const std::optional<QueueStore::LoadedQueue>& loaded = outcome.queue;

    if (c.absent) {
        // No queue, and the file is kept aside whole rather than left to the next save.
        EXPECT_FALSE(loaded);
        // No older copy exists here, so the plain .corrupt name is used.
        EXPECT_EQ(outcome.setAsidePath, path + QStringLiteral(".corrupt"));
        EXPECT_EQ(folder.read(QStringLiteral("queue.json.corrupt")), c.json);
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
        return;
    }
    // A readable file stays in place and nothing is set aside, even when items were dropped from
    // it.
    EXPECT_FALSE(outcome.setAsidePath);
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_TRUE(loaded);
    QStringList titles;
    for (const LocalQueueItem& entry : loaded->snapshot.items)
        titles << entry.track.title;
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(loaded->snapshot.currentIndex, c.currentIndex);
    EXPECT_EQ(loaded->droppedItems, c.dropped);
    EXPECT_EQ(loaded->snapshot.repeatMode, c.repeat);
    // One dropped-items line, with the count, when any item was dropped; no line otherwise.
    const QStringList expectedLines =
        c.dropped > 0 ? QStringList{QStringLiteral(
                            "co.quorbel.tavlen.QueueStore: queue restore dropped %1 item(s) of "
                            "an unknown kind")
                                        .arg(c.dropped)}
                      : QStringList{};
    EXPECT_EQ(log.lines(), expectedLines);
}

// From the rows: only version 1 is read. Dropping A shifts currentIndex 2 to 1, while a current
// row that names a dropped item, lies past the end or is negative becomes absent. A fractional or
// huge current index rejects the file, and a missing, pathless or non-object source drops only
// that item. An unknown repeat reads as off. Unknown media kinds, malformed ids, a missing title
// and wrongly typed numbers reject the file, while lower-case ids, whole-number doubles, unknown
// keys and nulls for optionals are accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, QueueStoreLoad,
    testing::Values(
        LoadCase{"version2", top(kEntryB, {}, "2"), true},
        LoadCase{"version0", top(kEntryB, {}, "0"), true},
        LoadCase{"fractionalVersion", top(kEntryB, {}, "1.5"), true},
        LoadCase{"droppedBeforeCurrent", top(kABC, "\"currentIndex\":2,"), false, {"B", "C"}, 1, 1},
        LoadCase{"currentNamesDropped", top(kABC, "\"currentIndex\":0,"), false, {"B", "C"}, {}, 1},
        LoadCase{"currentPastEnd", top(kEntryB, "\"currentIndex\":1,"), false, {"B"}, {}, 0},
        LoadCase{"currentNegative", top(kEntryB, "\"currentIndex\":-1,"), false, {"B"}, {}, 0},
        LoadCase{"currentFractional", top(kEntryB, "\"currentIndex\":0.5,"), true},
        LoadCase{"currentHuge", top(kEntryB, "\"currentIndex\":1e300,"), true},
        LoadCase{"noSourceKey", top(R"({"artist":"","duration":1,"title":"N"},)" + QByteArray(kEntryB)),
                 false, {"B"}, {}, 1},
        LoadCase{"sourceWithoutPath", top(item(R"("source":{"kind":"file"})")), false, {}, {}, 1},
        LoadCase{"sourceNotAnObject", top(item(R"("source":"/x")")), false, {}, {}, 1},
        LoadCase{"repeatOne", top(kEntryB).replace("\"off\"", "\"one\""), false, {"B"}, {}, 0,
                 RepeatMode::one},
        LoadCase{"repeatAll", top(kEntryB).replace("\"off\"", "\"all\""), false, {"B"}, {}, 0,
                 RepeatMode::all},
        LoadCase{"repeatUnknown", top(kEntryB).replace("\"off\"", "\"twice\""), false, {"B"}, {},
                 0, RepeatMode::off},
        LoadCase{"noShuffle", top(kEntryB).replace("\"shuffle\":false,", ""), true},
        LoadCase{"unknownMediaKind",
                 top(item(R"("mediaID":{"kind":"podcast","rawValue":"1"})")), true},
        LoadCase{"mediaIDWithoutRawValue", top(item(R"("mediaID":{"kind":"track"})")), true},
        LoadCase{"idNotAUUID", top(item(R"("id":"not-a-uuid")")), true},
        LoadCase{"idInBraces", top(item(R"("id":"{AAAAAAAA-0000-4000-8000-000000000001}")")),
                 true},
        LoadCase{"idLowerCase", top(item(R"("id":"aaaaaaaa-0000-4000-8000-000000000001")")),
                 false, {"X"}, {}, 0},
        LoadCase{"emptyItems", top({}), false, {}, {}, 0},
        LoadCase{"badJSON", "{\"items\":[", true},
        LoadCase{"topLevelArray", "[]", true},
        LoadCase{"titleMissing", top(R"({"artist":"","duration":1})"), true},
        LoadCase{"durationAsText", top(item("").replace("\"duration\":1", "\"duration\":\"1\"")),
                 true},
        LoadCase{"fractionalBitrate", top(item(R"("bitrate":320.5)")), true},
        LoadCase{"channelsOutOfRange", top(item(R"("channels":4294967296)")), true},
        LoadCase{"wholeNumberBitrate", top(item(R"("bitrate":320.0)")), false, {"X"}, {}, 0},
        LoadCase{"unknownKeysIgnored", top(item(R"("rating":5)"), "\"extra\":[1],"), false,
                 {"X"}, {}, 0},
        LoadCase{"nullOptionals", top(item(R"("album":null,"bitrate":null,"id":null)")), false,
                 {"X"}, {}, 0}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// Decoding keeps the first use of an id and gives a fresh, non-null id both to a repeat of it and
// to an item that has none.
TEST(QueueStore, RepeatedOrMissingIdsGetFreshOnes)
{
    // The second entry copies B with only its title changed, so it repeats B's id; the third, from
    // item(), has no id at all.
    const QByteArray json =
        top(QByteArray(kEntryB) + "," + QByteArray(kEntryB).replace("\"B\"", "\"B2\"") + ","
            + item(""));
    const auto loaded = QueueStore::decode(json);

    ASSERT_TRUE(loaded);
    const auto& items = loaded->snapshot.items;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].track.id,
              QUuid::fromString(QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002")));
    EXPECT_NE(items[1].track.id, items[0].track.id);
    EXPECT_FALSE(items[1].track.id.isNull());
    EXPECT_FALSE(items[2].track.id.isNull());
    EXPECT_NE(items[2].track.id, items[1].track.id);
}

} // namespace
