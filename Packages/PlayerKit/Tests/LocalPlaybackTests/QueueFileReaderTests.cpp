// The direct reader of queue.json against the reading through Qt's JSON reader: for every text
// it takes, the records are the ones Qt's reading gives, down to the bits of each number and
// null against empty text; the texts it declines are left to Qt's reading, which decides. The
// files the writer produces are all taken directly.
#include "LocalPlayback/QueueFileDirectReader.h"
#include "LocalPlayback/QueueFileReader.h"
#include "LocalPlayback/QueueStore.h"
#include "TestSupport/DirectReaderChecks.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>

namespace {

using AudioCore::RepeatMode;
using AudioCore::Track;
using LocalPlayback::LocalQueueItem;
using LocalPlayback::QueueFileDirectReader;
using LocalPlayback::QueueFileReader;
using LocalPlayback::QueueSnapshot;
using LocalPlayback::QueueStore;
using LocalPlayback::StoredQueue;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

// Compares the bit patterns of two doubles. Unlike ==, this tells -0.0 from 0.0.
bool sameBits(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// QString's == counts a null string equal to an empty one, so this also requires both to have the
// same nullness.
bool sameText(const QString& a, const QString& b)
{
    return a == b && a.isNull() == b.isNull();
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

// Equal, and alike in what equality lets pass: a number's sign of zero, null against empty text.
testing::AssertionResult identical(const StoredQueue& a, const StoredQueue& b)
{
    // Only after == has passed are b's items indexed by a's positions.
    if (!(a == b))
        return testing::AssertionFailure() << "the records differ";
    if (!sameText(a.repeatName, b.repeatName))
        return testing::AssertionFailure() << "the repeat names differ";
    for (qsizetype i = 0; i < a.items.size(); ++i) {
        const StoredQueue::Item& x = a.items[i];
        const StoredQueue::Item& y = b.items[i];
        // An absent sample rate is compared as 0. The media ID's text is compared only when a has
        // one; whether it is present at all is left to ==.
        const bool same = sameBits(x.track.duration, y.track.duration)
                          && sameBits(x.track.sampleRate.value_or(0), y.track.sampleRate.value_or(0))
                          && sameText(x.track.title, y.track.title)
                          && sameText(x.track.artist, y.track.artist)
                          && sameText(x.track.album, y.track.album)
                          && sameText(x.sourcePath, y.sourcePath)
                          && (!x.mediaID || sameText(x.mediaID->rawValue, y.mediaID->rawValue));
        if (!same)
            return testing::AssertionFailure() << "entry " << i << " differs";
    }
    return testing::AssertionSuccess();
}

// Whatever the direct reader takes reads the same through Qt's reader, and the reading the store
// uses agrees with Qt's on every text. Returns whether the direct reader took the text.
bool readsAlike(const QByteArray& text)
{
    // The comparison itself lives in TestSupport. It is given the direct reading, Qt's reading,
    // the store's reading and the stricter equality above.
    return TestSupport::readsAlikeThroughQt(text, QueueFileDirectReader::read(text), QueueFileReader::readWithQt(text),
                                            QueueFileReader::read(text), identical);
}

// The seed folder comes from a build definition and must not be empty. Every seed must read
// through QueueFileReader::read, whichever reader decides, and only the "qt-only" seeds must be
// declined by the direct reader.
TEST(QueueFileReader, TheSeedFilesReadAsThroughQt)
{
    const QDir seeds(QStringLiteral(QUEUEFILE_SEED_DIR));
    const QStringList names = seeds.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // The seeds named "qt-only" hold readable forms the direct reader leaves to Qt's.
        const QByteArray text = file.readAll();
        EXPECT_EQ(readsAlike(text), !name.startsWith(QLatin1String("qt-only")))
            << name.toStdString();
        EXPECT_TRUE(QueueFileReader::read(text)) << name.toStdString();
    }
}

// One item in the writer's form, with its keys in sorted order. The cases below build their texts
// by editing it.
const QByteArray kEntry =
    R"({"album":"Live","artist":"Band","bitrate":320,"channels":2,"duration":215.5,"id":"0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0","mediaID":{"kind":"track","rawValue":"t1"},"sampleRate":44100,"source":{"kind":"file","path":"/music/a.flac"},"title":"Intro"})";

// before is spliced in ahead of "items", so its text must end with a comma, as every caller's
// does.
QByteArray file(const QByteArray& entries, const QByteArray& before = {})
{
    return "{" + before + "\"items\":[" + entries + "],\"repeat\":\"all\",\"shuffle\":true,"
           + "\"version\":1}";
}

// replace changes every occurrence of from, and each text the cases use appears once in kEntry.
QByteArray entryWith(const char* from, const char* to)
{
    return file(QByteArray(kEntry).replace(from, to));
}

struct Case {
    const char* name;
    QByteArray text;
    bool takenDirectly;
};

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class QueueFileReaderCase : public testing::TestWithParam<Case> {};

TEST_P(QueueFileReaderCase, ReadsAsThroughQt)
{
    // readsAlike reports whether the direct reader took the text, and it checks agreement with
    // Qt's reading either way.
    EXPECT_EQ(readsAlike(GetParam().text), GetParam().takenDirectly);
}

// Forms the writer produces and plain variations the direct reader takes, then texts it leaves
// to Qt's reader: those Qt refuses, and those it reads by rules of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, QueueFileReaderCase,
    testing::Values(
        Case{"written", file(kEntry, "\"currentIndex\":0,"), true},
        Case{"spaced", " \n{ \"items\" :\t[ " + kEntry + " ] ,\r\n\"repeat\":\"one\", \"shuffle\" : false ,\"version\" : 1 } \n",
             true},
        Case{"membersInAnyOrder",
             R"({"version":1,"shuffle":false,"repeat":"off","items":[{"title":"T","source":{"path":"/p","kind":"file"},"duration":1,"artist":"A"}]})",
             true},
        Case{"emptyItems", file({}), true},
        Case{"emptyObjectsAndTexts",
             file(R"({"album":"","artist":"","duration":0,"source":{},"title":""})"), true},
        Case{"sourceOfAnotherKind", entryWith(R"("kind":"file")", R"("kind":"url")"), true},
        Case{"sourceWithoutPath", entryWith(R"(,"path":"/music/a.flac")", ""), true},
        Case{"noSource", entryWith(R"(,"source":{"kind":"file","path":"/music/a.flac"})", ""), true},
        Case{"simpleEscapes", entryWith(R"("Intro")", R"("a\"b\\c\/d\b\f\n\r\t\u00e9\u4E2D")"), true},
        Case{"unicodeText", entryWith(R"("Intro")", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x8e\xb5\""), true},
        Case{"lowerCaseID", QByteArray(file(kEntry)).replace("0F1E2D3C-4B5A", "0f1e2d3c-4b5a"), true},
        Case{"numberForms", entryWith(R"("duration":215.5)", R"("duration":-2.5e+2)"), true},
        Case{"wholeNumberWithFraction", entryWith(R"("bitrate":320)", R"("bitrate":3.2e2)"), true},
        Case{"largeIndex", file(kEntry, "\"currentIndex\":999999999999999,"), true},
        Case{"negativeIndex", file(kEntry, "\"currentIndex\":-1,"), true},
        Case{"otherVersion", QByteArray(file(kEntry)).replace("\"version\":1", "\"version\":2"), true},

        Case{"notJSON", "{\"items\":[", false},
        Case{"emptyText", "", false},
        Case{"topLevelArray", "[]", false},
        Case{"byteOrderMark", "\xef\xbb\xbf" + file(kEntry), false},
        Case{"trailingGarbage", file(kEntry) + "x", false},
        Case{"trailingNul", file(kEntry) + QByteArray(1, '\0'), false},
        Case{"unknownKey", entryWith(R"("title")", R"("rating":5,"title")"), false},
        Case{"unknownTopLevelKey", file(kEntry, "\"extra\":[1],"), false},
        Case{"repeatedKey", entryWith(R"("title":"Intro")", R"("title":"Intro","title":"Again")"), false},
        Case{"repeatedSourceKind", entryWith(R"("kind":"file")", R"("kind":"url","kind":"file")"), false},
        Case{"escapedKey", entryWith(R"("title")", R"("\u0074itle")"), false},
        Case{"nullAlbum", entryWith(R"("album":"Live")", R"("album":null)"), false},
        Case{"nullIndex", file(kEntry, "\"currentIndex\":null,"), false},
        Case{"nullSource", entryWith(R"({"kind":"file","path":"/music/a.flac"})", "null"), false},
        Case{"sourceAsText", entryWith(R"({"kind":"file","path":"/music/a.flac"})", R"("/x")"), false},
        Case{"sourceKindNotText", entryWith(R"("kind":"file")", R"("kind":1)"), false},
        Case{"sourceWithExtraMember", entryWith(R"("kind":"file")", R"("kind":"file","x":1)"), false},
        Case{"titleMissing", entryWith(R"(,"title":"Intro")", ""), false},
        Case{"durationAsText", entryWith(R"("duration":215.5)", R"("duration":"215.5")"), false},
        Case{"shuffleAsNumber", QByteArray(file(kEntry)).replace("true", "1"), false},
        Case{"negativeZero", entryWith(R"("duration":215.5)", R"("duration":-0)"), false},
        Case{"zeroFraction", entryWith(R"("duration":215.5)", R"("duration":0.0)"), false},
        Case{"negativeZeroFraction", entryWith(R"("duration":215.5)", R"("duration":-0.0)"), false},
        Case{"subnormal", entryWith(R"("duration":215.5)", R"("duration":1e-310)"), false},
        Case{"tooLarge", entryWith(R"("duration":215.5)", R"("duration":1e400)"), false},
        Case{"sixteenDigits", entryWith(R"("duration":215.5)", R"("duration":9007199254740993)"), false},
        Case{"twentyDigits", file(kEntry, "\"currentIndex\":12345678901234567890,"), false},
        Case{"indexTwoToThe63", file(kEntry, "\"currentIndex\":9223372036854775808,"), false},
        Case{"leadingZero", entryWith(R"("duration":215.5)", R"("duration":0215.5)"), false},
        Case{"bareFraction", entryWith(R"("duration":215.5)", R"("duration":215.)"), false},
        Case{"bareExponent", entryWith(R"("duration":215.5)", R"("duration":2e)"), false},
        Case{"plusSign", entryWith(R"("duration":215.5)", R"("duration":+2)"), false},
        Case{"fractionalBitrate", entryWith(R"("bitrate":320)", R"("bitrate":320.5)"), false},
        Case{"channelsOutOfRange", entryWith(R"("channels":2)", R"("channels":4294967296)"), false},
        Case{"fractionalIndex", file(kEntry, "\"currentIndex\":0.5,"), false},
        Case{"idInBraces", entryWith(R"("0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0")", R"("{0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0}")"), false},
        Case{"idNotHex", entryWith("0F1E2D3C-4B5A", "0G1E2D3C-4B5A"), false},
        Case{"idEscaped", entryWith(R"("0F1E2D3C)", R"("\u0030F1E2D3C)"), false},
        Case{"idWithoutHyphens", entryWith("0F1E2D3C-4B5A", "0F1E2D3C04B5A"), false},
        Case{"unknownMediaKind", entryWith(R"("kind":"track")", R"("kind":"podcast")"), false},
        Case{"mediaIDWithoutRawValue", entryWith(R"(,"rawValue":"t1")", ""), false},
        Case{"escapedNul", entryWith(R"("Intro")", R"("a\u0000b")"), false},
        Case{"escapedSurrogatePair", entryWith(R"("Intro")", R"("\ud83c\udfb5")"), false},
        Case{"escapedLoneSurrogate", entryWith(R"("Intro")", R"("\ud83c")"), false},
        Case{"escapedNoncharacter", entryWith(R"("Intro")", R"("\uFFFF")"), false},
        Case{"unknownEscape", entryWith(R"("Intro")", R"("\x41")"), false},
        Case{"rawControlCharacter", entryWith(R"("Intro")", "\"a\tb\""), false},
        Case{"rawNoncharacter", entryWith(R"("Intro")", "\"\xef\xbf\xbe\""), false},
        Case{"overlongUTF8", entryWith(R"("Intro")", "\"\xc0\xaf\""), false},
        Case{"encodedSurrogate", entryWith(R"("Intro")", "\"\xed\xa0\x80\""), false},
        Case{"truncatedUTF8", entryWith(R"("Intro")", "\"\xe4\xb8\""), false},
        Case{"latin1Byte", entryWith(R"("Intro")", "\"caf\xe9\""), false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Generated queues: every file the writer produces is taken directly and reads as through Qt;
// the same files edited at random read alike too, whichever reader ends up deciding.
class Generator {
public:
    // Builds zero to six items. Half the time it sets a current index from -2 to count + 1, so
    // rows outside the list are written too. The repeat mode is taken from the underlying values 0
    // to 2.
    QueueSnapshot snapshot()
    {
        QueueSnapshot snapshot;
        const int count = pick(0, 6);
        for (int i = 0; i < count; ++i)
            snapshot.items.append(item());
        if (chance())
            snapshot.currentIndex = pick(-2, count + 1);
        snapshot.repeatMode = RepeatMode(pick(0, 2));
        snapshot.isShuffled = chance();
        return snapshot;
    }

    // One to three edits of bytes and of whole tokens.
    QByteArray edited(QByteArray text)
    {
        // editedJSON gets this generator's random engine and a list of tokens it may splice into
        // the text.
        return TestSupport::editedJSON(std::move(text), random_,
                                       {"\"id\":", "\"title\":", "\"kind\":", "\"source\":{}",
                                        "\"mediaID\":{\"kind\":\"album\",\"rawValue\":\"\"}"});
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance() { return pick(0, 1) == 1; }

    // Joins up to four pieces, so the result may be empty. The pieces include quote, backslash,
    // slash, newline, control characters and text outside the basic plane, which exercise the
    // writer's escaping and the reader's decoding.
    QString text()
    {
        static const QStringList pieces = {
            QStringLiteral("Track"), QStringLiteral(" "), QStringLiteral("é"),
            QStringLiteral("日本"), QStringLiteral("🎵"), QStringLiteral("\""),
            QStringLiteral("\\"), QStringLiteral("/"), QStringLiteral("\n"),
            QStringLiteral("\x01"), QStringLiteral("\x7f"), QStringLiteral("0")};
        QString text;
        const int count = pick(0, 4);
        for (int i = 0; i < count; ++i)
            text += pieces[pick(0, int(pieces.size()) - 1)];
        return text;
    }

    double number()
    {
        // Five kinds of value: whole numbers, wide reals, tiny fractions, eighths, which binary
        // fractions hold exactly, and large reals up to 1e15.
        switch (pick(0, 4)) {
        case 0: return pick(-1000, 100000);
        case 1: return std::uniform_real_distribution<double>(-1e6, 1e6)(random_);
        case 2: return std::uniform_real_distribution<double>(0, 1e-3)(random_);
        case 3: return pick(0, 1000) / 8.0;
        default: return std::uniform_real_distribution<double>(1e6, 1e15)(random_);
        }
    }

    LocalQueueItem item()
    {
        Track track;
        track.id = QUuid::createUuid();
        track.title = text();
        track.artist = text();
        if (chance())
            track.album = text();
        track.duration = number();
        if (chance())
            track.bitrate = chance() ? pick(0, 2000) : std::numeric_limits<int>::min() + pick(0, 1);
        if (chance())
            track.sampleRate = number();
        if (chance())
            track.channels = chance() ? pick(1, 8) : std::numeric_limits<int>::max();
        track.source = Track::Source{QStringLiteral("/music/") + text()};
        std::optional<MediaID> id;
        if (chance())
            id = MediaID(MediaKind::allCases()[pick(0, 4)], text());
        return LocalQueueItem{track, id};
    }

    // A fixed seed makes every run generate the same queues and edits, so a failure reproduces.
    std::mt19937 random_{20261214};
};

// Runs 300 rounds. Each file the writer produces must be taken directly. Its 20 random edits only
// have to read alike, and their result is ignored because either reader may decide. The loop stops
// after the first round that fails.
TEST(QueueFileReader, GeneratedFilesAndTheirEditsReadAsThroughQt)
{
    Generator generator;
    for (int round = 0; round < 300; ++round) {
        const QByteArray written = QueueStore::encode(generator.snapshot());
        EXPECT_TRUE(readsAlike(written)) << written.toStdString();
        for (int edit = 0; edit < 20; ++edit)
            readsAlike(generator.edited(written));
        if (testing::Test::HasFailure())
            return;
    }
}

} // namespace
