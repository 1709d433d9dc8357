// FFmpeg's own log: on a damaged MP3 decoded through the segment decoder, as the engine plays it,
// FFmpeg's complaints reach the FFmpeg log category as warnings, a few per decoding context, and
// nothing reaches standard error; text from a file reaches it without control characters; the
// levels, the per-context bound and the bound of a minute, with contexts of our own, however many
// of them write.
#include "AudioCore/Engine/SegmentDecoder.h"
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/FFmpegLog.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "Support/Logging.h"
#include "Support/ManualClock.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

using namespace AudioCore;

// What a decode of one damaged file may write: a few lines for its demuxer and its decoder.
constexpr qsizetype fewLines = 8;

namespace {

struct FFmpegLogLine {
    QtMsgType type;
    QString text;
};

QMutex& ffmpegLinesMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<FFmpegLogLine>& ffmpegLines()
{
    static QList<FFmpegLogLine> lines;
    return lines;
}

// Keeps the FFmpeg category's lines, with their level, while it lives (under the default rules).
class FFmpegLogCapture {
public:
    FFmpegLogCapture()
    {
        QMutexLocker lock(&ffmpegLinesMutex());
        ffmpegLines().clear();
        previous_ = qInstallMessageHandler(&FFmpegLogCapture::handle);
    }
    ~FFmpegLogCapture() { qInstallMessageHandler(previous_); }
    FFmpegLogCapture(const FFmpegLogCapture&) = delete;
    FFmpegLogCapture& operator=(const FFmpegLogCapture&) = delete;

    QList<FFmpegLogLine> lines() const
    {
        QMutexLocker lock(&ffmpegLinesMutex());
        return ffmpegLines();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (qstrcmp(context.category, "co.quorbel.tavlen.FFmpeg") != 0)
            return;
        QMutexLocker lock(&ffmpegLinesMutex());
        ffmpegLines().append({type, message});
    }

    QtMessageHandler previous_;
};

// Standard error goes to a file while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    QByteArray text()
    {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

// An eight-second MP3 whose bytes after its first second are noise, the way a damaged download
// leaves one: FFmpeg complains about some twenty times per decode.
QByteArray damagedMp3()
{
    AudioCoreTestSupport::TestAudioFormat format;
    format.frames = 8 * 44100;
    format.content = AudioCoreTestSupport::TestAudioFormat::Content::sine;
    QByteArray bytes = AudioCoreTestSupport::mp3Bytes(format);
    quint32 state = 12345;
    for (qsizetype at = bytes.size() / 8; at < bytes.size(); ++at) {
        state = state * 1664525u + 1013904223u;
        bytes[at] = char(state >> 24);
    }
    return bytes;
}

// Every case reads the log's budgets on a clock of its own, which starts them afresh, so that what
// earlier cases wrote counts against nothing here.
class FFmpegLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        FFmpegLog::install();
        FFmpegLog::useClock(&clock_);
    }
    void TearDown() override { FFmpegLog::useClock(nullptr); }

    Support::ManualClock clock_;
};

void decodeToTheEnd(const AudioFile& file)
{
    const int descriptor = ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(descriptor, 0);
    const AVFormatContext* format = file.formatContext();
    SegmentDecoder decoder(descriptor, format ? format->iformat : nullptr, file.streamIndex(), 0,
                           10 * 44100, 44100);
    std::vector<float> left;
    std::vector<float> right;
    while (decoder.decodeMore(left, right)) {
    }
}

TEST_F(FFmpegLogTest, ADamagedFileWritesAFewWarningsToTheCategoryAndNothingToStandardError)
{
    if (!AudioCoreTestSupport::canWriteMp3())
        GTEST_SKIP() << "libavcodec has no MP3 encoder";
    QTemporaryDir folder;
    const QString path = AudioCoreTestSupport::writeFile(folder.path(), QStringLiteral("damaged.mp3"),
                                                         damagedMp3());

    FFmpegLogCapture log;
    StandardErrorCapture standardError;
    const AudioFile file = AudioFile::open(path);
    QList<FFmpegLogLine> perDecode[2];
    for (QList<FFmpegLogLine>& lines : perDecode) {
        const qsizetype before = log.lines().size();
        decodeToTheEnd(file);
        lines = log.lines().mid(before);
    }

    EXPECT_EQ(standardError.text(), QByteArray());
    // Each decode has a decoder of its own, which writes its few lines and says it left the rest
    // out.
    for (const QList<FFmpegLogLine>& lines : perDecode) {
        QStringList texts;
        for (const FFmpegLogLine& line : lines) {
            EXPECT_EQ(line.type, QtWarningMsg) << line.text.toStdString();
            texts.append(line.text);
        }
        const std::string shown = texts.join('\n').toStdString();
        EXPECT_FALSE(texts.filter(QStringLiteral("Header missing")).isEmpty()) << shown;
        EXPECT_FALSE(texts.filter(QStringLiteral("left out")).isEmpty()) << shown;
        EXPECT_LE(texts.size(), fewLines) << shown;
    }
}

QStringList ffmpegTexts(const QList<FFmpegLogLine>& lines)
{
    QStringList texts;
    for (const FFmpegLogLine& line : lines)
        texts.append(line.text);
    return texts;
}

// An AIFF file of silence whose ID3 chunk holds a picture typed `pictureType`: FFmpeg names a
// type it does not know in a warning, as the file has it.
QByteArray aiffWithPictureType(const QByteArray& pictureType)
{
    const auto raw = [](std::initializer_list<int> values) {
        QByteArray bytes;
        for (const int value : values)
            bytes.append(char(value));
        return bytes;
    };
    const auto bigEndian32 = [&raw](quint32 value) {
        return raw({int(value >> 24), int(value >> 16 & 0xff), int(value >> 8 & 0xff), int(value & 0xff)});
    };
    const auto chunk = [&bigEndian32](const char* id, const QByteArray& data) {
        QByteArray bytes = QByteArray(id, 4) + bigEndian32(quint32(data.size())) + data;
        if (data.size() % 2 != 0)
            bytes.append('\0');
        return bytes;
    };
    // ID3v2.3 with one APIC frame: Latin-1 text, the type, front cover, no description.
    const QByteArray picture = QByteArray(1, '\0') + pictureType + QByteArray(1, '\0') + '\x03' + QByteArray(1, '\0')
                               + QByteArray("\x89PNG\r\n\x1a\n", 8);
    const QByteArray frame = QByteArray("APIC") + bigEndian32(quint32(picture.size())) + QByteArray(2, '\0') + picture;
    const quint32 size = quint32(frame.size()); // under 128: its syncsafe form is itself
    const QByteArray tag = QByteArray("ID3\x03\0\0", 6) + raw({0, 0, 0, int(size)}) + frame;

    constexpr quint32 frames = 4410;
    // Mono, 16-bit, 44100 Hz as an 80-bit extended float: exponent 16383 + 15, 44100 << 48.
    const QByteArray common = raw({0, 1}) + bigEndian32(frames) + raw({0, 16})
                              + QByteArray("\x40\x0e\xac\x44\0\0\0\0\0\0", 10);
    const QByteArray sound = QByteArray(8, '\0') + QByteArray(qsizetype(frames) * 2, '\0');
    const QByteArray chunks = chunk("COMM", common) + chunk("ID3 ", tag) + chunk("SSND", sound);
    return QByteArray("FORM") + bigEndian32(quint32(4 + chunks.size())) + QByteArray("AIFF") + chunks;
}

// Text from a file reaches FFmpeg's lines (here a picture's type, which FFmpeg names when it does
// not know it): its control characters become "?", so no file sends an escape sequence to the
// terminal that shows the log.
TEST_F(FFmpegLogTest, ControlCharactersFromAFileReachTheLogAsQuestionMarks)
{
    QTemporaryDir folder;
    const QString path = AudioCoreTestSupport::writeFile(
        folder.path(), QStringLiteral("escapes.aiff"), aiffWithPictureType("image/\x1b]0;owned\x07\x1b[2J\r\t\x7f"));

    FFmpegLogCapture log;
    StandardErrorCapture standardError;
    Support::applyDebugLogRules();
    {
        const AudioFile file = AudioFile::open(path);
    }
    Support::applyDefaultLogRules();

    const QStringList texts = ffmpegTexts(log.lines());
    const QStringList named = texts.filter(QStringLiteral("Unknown attached picture mimetype"));
    ASSERT_EQ(named.size(), 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(named[0].endsWith(QStringLiteral("mimetype: image/?]0;owned??[2J???, skipping."))) << named[0].toStdString();
    for (const QString& line : texts) {
        for (const QChar character : line)
            EXPECT_FALSE(character.unicode() < 0x20 || character.unicode() == 0x7F) << line.toStdString();
    }
    EXPECT_EQ(standardError.text(), QByteArray());
}

// A context as FFmpeg's log takes it: a struct that starts with its class.
struct FakeFFmpegContext {
    const AVClass* avClass;
};

const AVClass* fakeFFmpegClass()
{
    static const AVClass avClass = [] {
        AVClass made{};
        made.class_name = "probe";
        made.item_name = av_default_item_name;
        made.version = LIBAVUTIL_VERSION_INT;
        return made;
    }();
    return &avClass;
}

// How FFmpeg names the context at the start of its lines.
QString prefixOf(const FakeFFmpegContext& context)
{
    return QStringLiteral("[probe @ 0x%1] ").arg(quintptr(&context), 0, 16);
}

TEST_F(FFmpegLogTest, ErrorsShowByDefaultAndTheRestOnlyAsDebugLines)
{
    FakeFFmpegContext context{fakeFFmpegClass()};
    FFmpegLogCapture log;
    av_log(&context, AV_LOG_WARNING, "a warning\n");
    av_log(&context, AV_LOG_INFO, "some information\n");
    av_log(&context, AV_LOG_ERROR, "an error %d\n", 7);
    av_log(&context, AV_LOG_FATAL, "a fatal error\n");
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[0].type, QtWarningMsg);
    EXPECT_EQ(log.lines()[0].text, prefixOf(context) + QStringLiteral("an error 7"));
    EXPECT_TRUE(log.lines()[1].text.endsWith(QStringLiteral("] a fatal error")));
    FFmpegLog::forget(&context);

    // With the category's debug lines on: warnings and information too, nothing more verbose.
    Support::applyDebugLogRules();
    av_log(&context, AV_LOG_WARNING, "a warning\n");
    av_log(&context, AV_LOG_VERBOSE, "chatter\n");
    av_log(&context, AV_LOG_DEBUG, "more chatter\n");
    Support::applyDefaultLogRules();
    ASSERT_EQ(log.lines().size(), 3);
    EXPECT_EQ(log.lines()[2].type, QtDebugMsg);
    EXPECT_TRUE(log.lines()[2].text.endsWith(QStringLiteral("] a warning")));
    FFmpegLog::forget(&context);
}

TEST_F(FFmpegLogTest, EachContextWritesAFewLinesAndAForgottenOneStartsAfresh)
{
    FakeFFmpegContext first{fakeFFmpegClass()};
    FakeFFmpegContext second{fakeFFmpegClass()};
    FFmpegLogCapture log;
    for (int index = 0; index < 50; ++index) {
        av_log(&first, AV_LOG_ERROR, "first %d\n", index);
        av_log(&second, AV_LOG_ERROR, "second %d\n", index);
    }
    const QStringList texts = ffmpegTexts(log.lines());
    for (const auto& [context, name] : {std::pair{&first, "first"}, std::pair{&second, "second"}}) {
        const QString prefix = prefixOf(*context);
        const QStringList own = texts.filter(prefix);
        ASSERT_EQ(own.size(), FFmpegLog::linesPerContext + 1) << texts.join('\n').toStdString();
        for (int index = 0; index < FFmpegLog::linesPerContext; ++index)
            EXPECT_EQ(own[index], prefix + QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(index));
        EXPECT_EQ(own.last(), prefix + QStringLiteral("further messages from here are left out"));
    }

    // A context freed and forgotten: the next one at its address has its own few lines.
    FFmpegLog::forget(&first);
    av_log(&first, AV_LOG_ERROR, "first again\n");
    av_log(&second, AV_LOG_ERROR, "second again\n");
    EXPECT_EQ(ffmpegTexts(log.lines()).filter(QStringLiteral("again")).size(), 1);
    EXPECT_TRUE(log.lines().last().text.endsWith(QStringLiteral("first again")));
    FFmpegLog::forget(&first);
    FFmpegLog::forget(&second);
}

// The decoders FFmpeg makes for itself are never forgotten. Twice as many such contexts as the
// table holds, each complaining in turn: each writes its few lines, the later ones taking the
// entries of those heard from least recently, so a context that comes later still reaches the log.
TEST_F(FFmpegLogTest, ContextsNeverForgottenLeaveNoLaterContextSilent)
{
    std::vector<FakeFFmpegContext> neverForgotten(2 * FFmpegLog::contextsWithOwnBudget,
                                                  FakeFFmpegContext{fakeFFmpegClass()});
    FakeFFmpegContext later{fakeFFmpegClass()};
    FFmpegLogCapture log;
    for (FakeFFmpegContext& context : neverForgotten) {
        for (int packet = 0; packet < 5; ++packet)
            av_log(&context, AV_LOG_ERROR, "packet %d is damaged\n", packet);
    }
    av_log(&later, AV_LOG_ERROR, "a later error\n");

    const QList<FFmpegLogLine> lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().text.toStdString(), (prefixOf(later) + QStringLiteral("a later error")).toStdString());
    // The contexts that stayed wrote their few lines each, and no more.
    const QStringList texts = ffmpegTexts(lines);
    for (const FakeFFmpegContext& context : neverForgotten)
        EXPECT_LE(texts.filter(prefixOf(context)).size(), FFmpegLog::linesPerContext + 1);
    for (FakeFFmpegContext& context : neverForgotten)
        FFmpegLog::forget(&context);
    FFmpegLog::forget(&later);
}

// A context that has been quiet for a minute has its few lines again, while one that goes on
// complaining does not: the one for lines without a context, and one never forgotten.
class FFmpegLogAfterAQuietMinute : public FFmpegLogTest, public testing::WithParamInterface<bool> {};

TEST_P(FFmpegLogAfterAQuietMinute, AContextHasItsLinesAgain)
{
    FakeFFmpegContext named{fakeFFmpegClass()};
    FakeFFmpegContext chatty{fakeFFmpegClass()};
    void* const context = GetParam() ? &named : nullptr;
    FFmpegLogCapture log;
    for (int index = 0; index < 10; ++index) {
        av_log(context, AV_LOG_ERROR, "early error %d\n", index);
        av_log(&chatty, AV_LOG_ERROR, "packet %d is damaged\n", index);
    }
    ASSERT_EQ(log.lines().size(), 2 * (FFmpegLog::linesPerContext + 1));

    // The chatty context keeps on every second for a minute and more; the other is quiet.
    for (int second = 0; second < 70; ++second) {
        clock_.advance(std::chrono::seconds(1));
        av_log(&chatty, AV_LOG_ERROR, "packet %d is damaged\n", second);
    }
    av_log(context, AV_LOG_ERROR, "an error after the quiet minute\n");

    const QStringList texts = ffmpegTexts(log.lines());
    ASSERT_EQ(texts.size(), 2 * (FFmpegLog::linesPerContext + 1) + 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.last().endsWith(QStringLiteral("an error after the quiet minute"))) << texts.last().toStdString();
    FFmpegLog::forget(&named);
    FFmpegLog::forget(&chatty);
}

INSTANTIATE_TEST_SUITE_P(Contexts, FFmpegLogAfterAQuietMinute, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NeverForgotten" : "WithoutContext");
                         });

// How contexts never forgotten take turns: how many, how many lines each says in a row, how many
// rounds of that, and how far the clock moves after each burst.
struct TakingTurns {
    const char* name;
    int contexts;
    int burst;
    int rounds;
    std::chrono::milliseconds step;
};

void PrintTo(const TakingTurns& turns, std::ostream* out)
{
    *out << turns.name;
}

// However the contexts take turns, no minute of the clock holds more than linesPerMinute of the
// log's lines, the notes that the rest is left out included; a minute that reaches the cap ends
// with the notice that the rest is left out; once they stop for a minute, a context new to the log
// has its lines at once.
class FFmpegLogContextsInTurn : public FFmpegLogTest, public testing::WithParamInterface<TakingTurns> {};

TEST_P(FFmpegLogContextsInTurn, WriteNoMoreInAnyMinuteThanTheCap)
{
    const TakingTurns turns = GetParam();
    std::vector<FakeFFmpegContext> contexts(size_t(turns.contexts), FakeFFmpegContext{fakeFFmpegClass()});
    FFmpegLogCapture log;
    struct Burst {
        std::chrono::steady_clock::time_point at;
        qsizetype lines;
    };
    std::vector<Burst> bursts;
    qsizetype written = 0;
    for (int round = 0; round < turns.rounds; ++round) {
        for (FakeFFmpegContext& context : contexts) {
            for (int line = 0; line < turns.burst; ++line)
                av_log(&context, AV_LOG_ERROR, "packet %d is damaged\n", round);
            const qsizetype total = log.lines().size();
            bursts.push_back({clock_.now(), total - written});
            written = total;
            clock_.advance(turns.step);
        }
    }

    // The lines of the bursts in each stretch of a minute that starts at a burst.
    qsizetype busiestMinute = 0;
    qsizetype inWindow = 0;
    size_t windowEnd = 0;
    for (size_t start = 0; start < bursts.size(); ++start) {
        while (windowEnd < bursts.size() && bursts[windowEnd].at - bursts[start].at < FFmpegLog::minute)
            inWindow += bursts[windowEnd++].lines;
        busiestMinute = std::max(busiestMinute, inWindow);
        inWindow -= bursts[start].lines;
    }
    EXPECT_LE(busiestMinute, FFmpegLog::linesPerMinute);
    const auto lasted = bursts.back().at - bursts.front().at;
    if (written == FFmpegLog::linesPerMinute && lasted < FFmpegLog::minute) {
        EXPECT_EQ(log.lines().last().text, QStringLiteral("further messages from FFmpeg are left out for a while"));
    }

    clock_.advance(FFmpegLog::minute);
    FakeFFmpegContext later{fakeFFmpegClass()};
    av_log(&later, AV_LOG_ERROR, "a later error\n");
    EXPECT_EQ(log.lines().last().text.toStdString(), (prefixOf(later) + QStringLiteral("a later error")).toStdString());
    for (FakeFFmpegContext& context : contexts)
        FFmpegLog::forget(&context);
    FFmpegLog::forget(&later);
}

using namespace std::chrono_literals;
INSTANTIATE_TEST_SUITE_P(
    Patterns, FFmpegLogContextsInTurn,
    testing::Values(TakingTurns{"TwoInLongBurstsWithinAMinute", 2, 257, 100, 1ms},
                    TakingTurns{"SixtyFourInShortBurstsWithinAMinute", 64, 5, 10, 1ms},
                    TakingTurns{"PastTheTableOneLineEachWithinAMinute", 1000, 1, 40, 0ms},
                    TakingTurns{"SixtyFourInShortBurstsForFourMinutes", 64, 5, 15, 250ms},
                    TakingTurns{"PastTheTableForThreeMinutes", 65, 2, 40, 70ms},
                    TakingTurns{"TwoInLongBurstsForThreeMinutes", 2, 257, 90, 1s}),
    [](const testing::TestParamInfo<TakingTurns>& info) { return std::string(info.param.name); });

// The clock stands still, so that no thread's budget starts again while the others write, however
// the threads are scheduled.
TEST_F(FFmpegLogTest, ThreadsLoggingAtOnceStayWithinTheirBounds)
{
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 50;
    static_assert(linesPerThread > FFmpegLog::linesPerContext + 1, "each thread goes past its budget");
    std::vector<FakeFFmpegContext> contexts(threadCount, FakeFFmpegContext{fakeFFmpegClass()});
    FFmpegLogCapture log;
    std::vector<std::thread> threads;
    for (FakeFFmpegContext& context : contexts)
        threads.emplace_back([&context] {
            for (int index = 0; index < linesPerThread; ++index)
                av_log(&context, AV_LOG_ERROR, "packet %d is damaged\n", index);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(log.lines().size(), threadCount * (FFmpegLog::linesPerContext + 1));
    for (FakeFFmpegContext& context : contexts)
        FFmpegLog::forget(&context);
}

} // namespace
