/*
 * Tests the settings store through InMemoryDefaults and JsonFileDefaults, the latter saving to a
 * JSON file after a write delay that can be measured on a ManualClock. readStatus and the read
 * table map each typed accessor to found, absent or wrongType, and everyType supplies one value of
 * each stored kind for a round trip through the file. FileReplacements counts, through inotify,
 * how many times the file was swapped in whole, so tests can bound the number of writes and wait
 * for a delayed write without sleeping. Other cases cover change signals, damaged or partly
 * unreadable files, failed writes and how hand-written numbers decode.
 */
#include "Support/DefaultsCodec.h"
#include "Support/DefaultsError.h"
#include "Support/DefaultsValue.h"
#include "Support/InMemoryDefaults.h"
#include "Support/JsonFileDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QPoint>
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using Support::Defaults;
using Support::DefaultsCodec;
using Support::DefaultsError;
using Support::DefaultsReadStatus;
using Support::InMemoryDefaults;
using Support::JsonFileDefaults;
using Support::ManualClock;
using TestSupport::LogCapture;
using TestSupport::TemporaryFolder;

namespace {

// The typed read of each value type, as the status it gives for a key.
enum class Reader { boolean, integer, real, string, data, list, dictionary };

// Calls the typed accessor for reader and keeps only its status; the return after the switch is
// reached only for a value outside the enum.
DefaultsReadStatus readStatus(const Defaults& defaults, Reader reader, const QString& key)
{
    switch (reader) {
    case Reader::boolean: return defaults.boolValue(key).status();
    case Reader::integer: return defaults.integerValue(key).status();
    case Reader::real: return defaults.doubleValue(key).status();
    case Reader::string: return defaults.stringValue(key).status();
    case Reader::data: return defaults.dataValue(key).status();
    case Reader::list: return defaults.listValue(key).status();
    case Reader::dictionary: return defaults.dictionaryValue(key).status();
    }
    return DefaultsReadStatus::absent;
}

// count is above the range in which a double holds every integer exactly, so it survives only if
// the file keeps it an integer; wholeDouble must stay a double though it has no fraction; NaN and
// infinity have no JSON literal; bytes holds a zero byte, so its length is given. Keys starting
// with $ look like the tags the file uses (see the UnreadableValue table), so a plain dictionary
// key and a top-level key named that way must come back unchanged.
QVariantMap everyType()
{
    return {
        {QStringLiteral("flag"), true},
        {QStringLiteral("count"), qint64(9007199254740993)},
        {QStringLiteral("negative"), qint64(-4)},
        {QStringLiteral("ratio"), 0.25},
        {QStringLiteral("wholeDouble"), 2.0},
        {QStringLiteral("notANumber"), std::numeric_limits<double>::quiet_NaN()},
        {QStringLiteral("infinite"), -std::numeric_limits<double>::infinity()},
        {QStringLiteral("name"), QStringLiteral("Ærø “quoted” \u00e9")},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\xff{\"json\"}", 12)},
        {QStringLiteral("emptyBytes"), QByteArray()},
        {QStringLiteral("list"), QVariantList{1ll, QStringLiteral("two"), 3.5, QVariantList{false}}},
        {QStringLiteral("dictionary"),
         QVariantMap{{QStringLiteral("inner"), QVariantMap{{QStringLiteral("$data"), QStringLiteral("not data")}}},
                     {QStringLiteral("blob"), QByteArray("abc")}}},
        {QStringLiteral("$topLevelDollar"), QStringLiteral("fine")},
    };
}

// The atomic replacements of one file (the rename, or the link of a file not there before, that
// ends each whole-file write), as the kernel reports them for its folder.
class FileReplacements {
public:
    // The descriptor is non-blocking so count can drain it without waiting; IN_MOVED_TO reports a
    // rename into the folder and IN_CREATE a new file.
    FileReplacements(const QString& folder, QString name)
        : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name))
    {
        inotify_add_watch(descriptor_, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~FileReplacements() { ::close(descriptor_); }

    // Every replacement reported so far.
    int count()
    {
        // Reads until read returns no more bytes; each event is a header followed by len name
        // bytes, and events with no name or for another file are skipped, while count_ keeps
        // growing across calls.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(descriptor_, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && QFile::decodeName(event->name) == name_)
                    ++count_;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

    // Waits (at most a generous bound, never on the test's luck) until `wanted` replacements
    // have been reported.
    bool waitFor(int wanted)
    {
        // Waits up to 30000 ms for each new event and gives false on a timeout or a poll error.
        while (count() < wanted) {
            pollfd ready{descriptor_, POLLIN, 0};
            if (::poll(&ready, 1, 30000) <= 0)
                return false;
        }
        return true;
    }

private:
    int descriptor_;
    QString name_;
    // A running total, so later calls compare against every replacement since construction.
    int count_ = 0;
};

} // namespace

TEST(Defaults, everyValueTypeRoundTripsThroughTheFile)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("config/defaults.json"));
    const QVariantMap values = everyType();
    {
        // The store goes out of scope before the reread, so its pending write has to reach the
        // file by then.
        JsonFileDefaults defaults(path);
        for (auto it = values.begin(); it != values.end(); ++it)
            defaults.set(it.key(), it.value());
    }
    JsonFileDefaults reread(path);
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant stored = reread.value(it.key());
        // DefaultsValue::same is used in place of plain equality, which would fail for NaN.
        EXPECT_TRUE(Support::DefaultsValue::same(stored, it.value()))
            << it.key().toStdString() << ": " << stored.toString().toStdString();
    }
    EXPECT_EQ(reread.integerValue(QStringLiteral("count")).value(), qint64(9007199254740993));
    EXPECT_TRUE(reread.doubleValue(QStringLiteral("wholeDouble")).isFound());
    // A double read back stays a double even when whole, so the integer read of it gives
    // wrongType.
    EXPECT_TRUE(reread.integerValue(QStringLiteral("wholeDouble")).isWrongType());
    // Only defaults.json is left in the created config folder.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("config"))).entryList(QDir::Files),
              QStringList{QStringLiteral("defaults.json")});
}

TEST(Defaults, conveniencesOfCallersNormaliseToTheStoreTypes)
{
    InMemoryDefaults defaults;
    // Plain ints, a QStringList and a list of ints are turned into the store's integer and list
    // types, as the LongLong element type checks; a QPoint, alone or inside a list, throws
    // DefaultsError and leaves no key behind.
    defaults.set(QStringLiteral("int"), 3);
    defaults.set(QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    defaults.set(QStringLiteral("size"), QVariantList{275, 116});
    EXPECT_EQ(defaults.integerValue(QStringLiteral("int")).value(), 3);
    EXPECT_EQ(defaults.listValue(QStringLiteral("names")).value()->at(1).toString(), QStringLiteral("b"));
    EXPECT_EQ(defaults.value(QStringLiteral("size")).toList().at(0).typeId(), QMetaType::LongLong);
    EXPECT_THROW(defaults.set(QStringLiteral("point"), QVariant::fromValue(QPoint(1, 2))), DefaultsError);
    EXPECT_THROW(defaults.set(QStringLiteral("nested"), QVariantList{QVariant::fromValue(QPoint())}),
                 DefaultsError);
    EXPECT_FALSE(defaults.contains(QStringLiteral("point")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("nested")));
}

struct ReadCase {
    const char* id;
    // An invalid stored value means the key is never set.
    QVariant stored; // invalid: absent
    Reader reader;
    DefaultsReadStatus expected;
};

class DefaultsReads : public testing::TestWithParam<ReadCase> {};

TEST_P(DefaultsReads, tellAbsentFromWrongType)
{
    const ReadCase& c = GetParam();
    InMemoryDefaults defaults;
    if (c.stored.isValid())
        defaults.set(QStringLiteral("key"), c.stored);
    EXPECT_EQ(readStatus(defaults, c.reader, QStringLiteral("key")), c.expected) << c.id;
}

using S = DefaultsReadStatus;
// Reads are strict except one way: an integer is found by the double read, but a double is
// wrongType for the integer read.
INSTANTIATE_TEST_SUITE_P(Table, DefaultsReads, testing::Values(
    ReadCase{"absentBool", QVariant(), Reader::boolean, S::absent},
    ReadCase{"absentString", QVariant(), Reader::string, S::absent},
    ReadCase{"bool", true, Reader::boolean, S::found},
    ReadCase{"integerIsNotBool", 1, Reader::boolean, S::wrongType},
    ReadCase{"stringIsNotBool", QStringLiteral("true"), Reader::boolean, S::wrongType},
    ReadCase{"integerReadsAsDouble", 7, Reader::real, S::found},
    ReadCase{"doubleIsNotInteger", 7.0, Reader::integer, S::wrongType},
    ReadCase{"numberIsNotString", 7, Reader::string, S::wrongType},
    ReadCase{"stringIsNotData", QStringLiteral("abc"), Reader::data, S::wrongType},
    ReadCase{"data", QByteArray("abc"), Reader::data, S::found},
    ReadCase{"listIsNotDictionary", QVariantList{}, Reader::dictionary, S::wrongType},
    ReadCase{"dictionary", QVariantMap{}, Reader::dictionary, S::found},
    ReadCase{"dictionaryIsNotList", QVariantMap{}, Reader::list, S::wrongType}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.id); });

TEST(Defaults, changeSignalFiresOncePerEffectiveChange)
{
    InMemoryDefaults defaults;
    QStringList changes;
    QObject::connect(&defaults, &Defaults::changed, [&](const QString& key) { changes.append(key); });
    defaults.set(QStringLiteral("volume"), 0.5);
    // Trace: 0.5 new, 0.5 same (no signal), 1 changes, 1.0 changes again as an integer and a
    // double differ, the first list is new, its repeat is not, 1 and 2.0 differ, the first remove
    // fires and the repeat and the never-set key do not; that gives the six keys below.
    defaults.set(QStringLiteral("volume"), 0.5);
    defaults.set(QStringLiteral("volume"), 1);
    defaults.set(QStringLiteral("volume"), 1.0);
    defaults.set(QStringLiteral("list"), QVariantList{1, 2});
    defaults.set(QStringLiteral("list"), QVariantList{1, 2});
    defaults.set(QStringLiteral("list"), QVariantList{1, 2.0});
    defaults.remove(QStringLiteral("volume"));
    defaults.remove(QStringLiteral("volume"));
    defaults.remove(QStringLiteral("neverSet"));
    EXPECT_EQ(changes, (QStringList{QStringLiteral("volume"), QStringLiteral("volume"), QStringLiteral("volume"),
                                    QStringLiteral("list"), QStringLiteral("list"), QStringLiteral("volume")}));
}

// Each parameter is a file that is not a JSON object: cut short, empty, an array or a bare string.
class DamagedFile : public testing::TestWithParam<const char*> {};

TEST_P(DamagedFile, isKeptAsideWithOneLogLineAndTheStoreStartsEmpty)
{
    TemporaryFolder folder;
    const QByteArray damaged(GetParam());
    const QString path = folder.write(QStringLiteral("defaults.json"), damaged);
    LogCapture log;
    JsonFileDefaults defaults(path);
    EXPECT_TRUE(defaults.isWritable());
    EXPECT_FALSE(defaults.contains(QStringLiteral("a")));
    EXPECT_EQ(folder.read(QStringLiteral("defaults.json.corrupt")), damaged);
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.Defaults: damaged defaults file moved aside")));

    defaults.set(QStringLiteral("a"), true);
    defaults.flush();
    // The flush cancelled the write delay; its sleep ends on this thread's next turn.
    TestSupport::runPending();
    // The new write goes to the original path while the moved-aside copy keeps the damaged bytes.
    EXPECT_EQ(JsonFileDefaults(path).boolValue(QStringLiteral("a")).value(), true);
    EXPECT_EQ(folder.read(QStringLiteral("defaults.json.corrupt")), damaged);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, testing::Values(
    "{\"a\": tru",
    "",
    "[true]",
    "\"a\""));

// A value of the file that the store cannot read (a hand edit, a tag of a later version): that key
// reads as absent, its neighbours stay, the file stays where it is and one line names the key. The
// next write keeps the neighbours and leaves the unreadable value out.
class UnreadableValue : public testing::TestWithParam<const char*> {};

TEST_P(UnreadableValue, readsAsAbsentAndTheOtherKeysStay)
{
    TemporaryFolder folder;
    // The parameter becomes the value of windowLayout; eqWindowOpen holds a string, so it is kept
    // and reads as wrongType for the bool read, unlike the unreadable value, which reads as
    // absent.
    const QByteArray file = QByteArray("{\"skin\": \"Bento\", \"windowLayout\": ") + GetParam()
                            + ", \"equalizer\": {\"bands\": [1.5, -2]}, \"eqWindowOpen\": \"no\"}";
    const QString path = folder.write(QStringLiteral("defaults.json"), file);
    LogCapture log;
    JsonFileDefaults defaults(path);
    EXPECT_TRUE(defaults.isWritable());
    EXPECT_FALSE(defaults.contains(QStringLiteral("windowLayout")));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("skin")).value(), QStringLiteral("Bento"));
    EXPECT_TRUE(defaults.dictionaryValue(QStringLiteral("equalizer")).isFound());
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("eqWindowOpen")).isWrongType());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")});
    // Loading does not rewrite the file; its bytes are unchanged until the next write.
    EXPECT_EQ(folder.read(QStringLiteral("defaults.json")), file);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.Defaults: defaults key windowLayout cannot be read")));

    defaults.set(QStringLiteral("volume"), 3);
    defaults.flush();
    TestSupport::runPending();
    JsonFileDefaults reread(path);
    EXPECT_EQ(reread.stringValue(QStringLiteral("skin")).value(), QStringLiteral("Bento"));
    // The dictionary is compared with the live store's copy, showing it survived being written
    // again.
    EXPECT_EQ(reread.value(QStringLiteral("equalizer")), defaults.value(QStringLiteral("equalizer")));
    EXPECT_EQ(reread.stringValue(QStringLiteral("eqWindowOpen")).value(), QStringLiteral("no"));
    EXPECT_EQ(reread.integerValue(QStringLiteral("volume")).value(), 3);
    EXPECT_FALSE(reread.contains(QStringLiteral("windowLayout")));
}

// A null, tagged values whose payload or tag the store cannot read, and the same failures nested
// inside a list and a dictionary.
INSTANTIATE_TEST_SUITE_P(Table, UnreadableValue, testing::Values(
    "null",
    "{\"$data\": \"***\"}",
    "{\"$data\": 5}",
    "{\"$double\": \"many\"}",
    "{\"$future\": 1}",
    "[1, {\"$dictionary\": []}]",
    "{\"main\": {\"$data\": null}}"));

// An existing defaults.json.corrupt is kept, so the new damaged file is moved to
// defaults.json.2.corrupt instead.
TEST(Defaults, secondDamagedFileDoesNotReplaceTheFirstAside)
{
    TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("defaults.json"), "first");
    folder.write(QStringLiteral("defaults.json.corrupt"), "older");
    JsonFileDefaults defaults(path);
    EXPECT_EQ(folder.read(QStringLiteral("defaults.json.corrupt")), QByteArray("older"));
    EXPECT_EQ(folder.read(QStringLiteral("defaults.json.2.corrupt")), QByteArray("first"));
}

TEST(Defaults, handEditedFractionReadsAsDoubleAndWholeNumberAsInteger)
{
    // A fraction decodes as Double and a whole number as LongLong; 1e300, written with an exponent
    // and far beyond the qint64 range, decodes as Double.
    const auto values = DefaultsCodec::decode("{\"a\": 1.5, \"b\": 3, \"c\": 1e300}");
    ASSERT_TRUE(values);
    EXPECT_EQ(values->value(QStringLiteral("a")).typeId(), QMetaType::Double);
    EXPECT_EQ(values->value(QStringLiteral("b")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(values->value(QStringLiteral("c")).typeId(), QMetaType::Double);
}

TEST(Defaults, failedWriteIsLoggedAndTheValueStaysInEffect)
{
    TemporaryFolder folder;
    // A file stands where the store's folder must be, so its write fails; the value stays readable
    // in memory, one line is logged and the blocking file is untouched.
    folder.write(QStringLiteral("plain"), "a file where the folder should be");
    LogCapture log;
    JsonFileDefaults defaults(folder.filePath(QStringLiteral("plain/defaults.json")));
    defaults.set(QStringLiteral("a"), 1);
    defaults.flush();
    EXPECT_EQ(defaults.integerValue(QStringLiteral("a")).value(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("settings not saved")));
    EXPECT_EQ(folder.read(QStringLiteral("plain")), QByteArray("a file where the folder should be"));
}

TEST(Defaults, aBurstOfChangesIsWrittenAFewTimesAndTheLastValueReachesTheFile)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("defaults.json"));
    FileReplacements replacements(folder.path(), QStringLiteral("defaults.json"));
    ManualClock clock;
    JsonFileDefaults defaults(path, clock);

    // A volume drag: 1,000 steps, one per millisecond of the store's clock.
    for (qint64 step = 1; step <= 1000; ++step) {
        defaults.set(QStringLiteral("volume"), step);
        EXPECT_EQ(defaults.integerValue(QStringLiteral("volume")).value(), step);
        clock.advance(std::chrono::milliseconds(1));
    }
    defaults.flush();
    EXPECT_EQ(JsonFileDefaults(path).integerValue(QStringLiteral("volume")).value(), 1000);
    const int writes = replacements.count();
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 4) << "a write per step, or close to it";
}

TEST(Defaults, aChangeIsWrittenByTheStoreOnceTheDelayHasPassed)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("defaults.json"));
    FileReplacements replacements(folder.path(), QStringLiteral("defaults.json"));
    ManualClock clock;
    JsonFileDefaults defaults(path, clock);

    defaults.set(QStringLiteral("a"), 1);
    defaults.set(QStringLiteral("a"), 2);
    EXPECT_FALSE(QFile::exists(path)) << "the caller wrote the file";
    // One nanosecond short of the delay nothing has been written; the last nanosecond starts the
    // write, which waitFor then awaits rather than assuming it has finished.
    clock.advance(JsonFileDefaults::writeDelay - std::chrono::nanoseconds(1));
    EXPECT_EQ(replacements.count(), 0);
    // What a crash from here on would leave: the values of the delay that has passed.
    clock.advance(std::chrono::nanoseconds(1));
    ASSERT_TRUE(replacements.waitFor(1));
    EXPECT_EQ(JsonFileDefaults(path).integerValue(QStringLiteral("a")).value(), 2);

    // A change from another thread starts the delay on the store's thread.
    std::thread other([&defaults] { defaults.set(QStringLiteral("b"), true); });
    other.join();
    // The set from the other thread is posted to this thread; delivering it here starts the delay
    // before the clock moves a full writeDelay.
    QCoreApplication::sendPostedEvents();
    clock.advance(JsonFileDefaults::writeDelay);
    ASSERT_TRUE(replacements.waitFor(2));
    EXPECT_EQ(JsonFileDefaults(path).boolValue(QStringLiteral("b")).value(), true);
    defaults.flush();
    // Nothing changed after the second write, so flush adds no replacement.
    EXPECT_EQ(replacements.count(), 2) << "flush wrote what was already written";
}

TEST(Defaults, standardPathIsInTheConfigFolder)
{
    EXPECT_TRUE(JsonFileDefaults::standardPath().endsWith(QStringLiteral("/config/defaults.json")));
}
