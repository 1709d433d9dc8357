// FFmpeg's own log: on a damaged MP3 decoded through the segment decoder, as the engine plays it,
// FFmpeg's complaints reach the FFmpeg log category as warnings, a few per decoding context, and
// nothing reaches standard error; text from a file reaches it without control characters; the
// levels and the per-context bound, with contexts of our own, however many of them write.
#include "AudioCore/Engine/SegmentDecoder.h"
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/FFmpegLog.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "Support/Logging.h"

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

TEST(FFmpegLog, ADamagedFileWritesAFewWarningsToTheCategoryAndNothingToStandardError)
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
TEST(FFmpegLog, ControlCharactersFromAFileReachTheLogAsQuestionMarks)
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

TEST(FFmpegLog, ErrorsShowByDefaultAndTheRestOnlyAsDebugLines)
{
    FFmpegLog::install();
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

TEST(FFmpegLog, EachContextWritesAFewLinesAndAForgottenOneStartsAfresh)
{
    FFmpegLog::install();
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

// More contexts than the table holds: those that find it full share one budget, so the log stays
// bounded however many write.
TEST(FFmpegLog, ContextsPastTheTableShareOneBudget)
{
    FFmpegLog::install();
    std::vector<FakeFFmpegContext> contexts(3 * FFmpegLog::contextsWithOwnBudget, FakeFFmpegContext{fakeFFmpegClass()});
    FFmpegLogCapture log;
    for (int round = 0; round < 5; ++round) {
        for (FakeFFmpegContext& context : contexts)
            av_log(&context, AV_LOG_ERROR, "packet %d is damaged\n", round);
    }
    const qsizetype bound = (FFmpegLog::contextsWithOwnBudget + 1) * (FFmpegLog::linesPerContext + 1);
    EXPECT_LE(log.lines().size(), bound);
    EXPECT_GE(log.lines().size(), FFmpegLog::linesPerContext + 1);
    for (FakeFFmpegContext& context : contexts)
        FFmpegLog::forget(&context);
}

// The decoders FFmpeg makes for itself are never forgotten. Twice as many such contexts as the
// table holds, each complaining in turn: the first take the table, the next spend the shared
// budget; once contexts have been quiet a while their slots go to new ones, so a context that
// comes later still reaches the log.
TEST(FFmpegLog, ContextsNeverForgottenLeaveNoLaterContextSilent)
{
    FFmpegLog::install();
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

// A slot whose context has been quiet for a long stretch, while another context kept
// complaining, has its few lines again: the one for lines without a context, and that of a context
// never forgotten whose address comes back.
class FFmpegLogAfterAQuietStretch : public testing::TestWithParam<bool> {};

TEST_P(FFmpegLogAfterAQuietStretch, ASpentSlotHasItsLinesAgain)
{
    FFmpegLog::install();
    FakeFFmpegContext named{fakeFFmpegClass()};
    FakeFFmpegContext chatty{fakeFFmpegClass()};
    void* const context = GetParam() ? &named : nullptr;
    FFmpegLogCapture log;
    for (int index = 0; index < 10; ++index)
        av_log(context, AV_LOG_ERROR, "early error %d\n", index);
    for (int index = 0; index < 100000; ++index)
        av_log(&chatty, AV_LOG_ERROR, "packet %d is damaged\n", index);
    av_log(context, AV_LOG_ERROR, "an error after the quiet stretch\n");

    const QList<FFmpegLogLine> lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().text.endsWith(QStringLiteral("an error after the quiet stretch")))
        << lines.last().text.toStdString();
    FFmpegLog::forget(&named);
    FFmpegLog::forget(&chatty);
}

INSTANTIATE_TEST_SUITE_P(Contexts, FFmpegLogAfterAQuietStretch, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NeverForgotten" : "WithoutContext");
                         });

// Contexts never forgotten, more than the table holds, complaining in turn for a long run: slots
// change hands all the time, and still the log writes no more than a table's budgets twice over
// and the shared one, all of it early on; and it is not shut for good once they stop.
class FFmpegLogContextsInTurn : public testing::TestWithParam<int> {};

TEST_P(FFmpegLogContextsInTurn, WriteABoundedTotalHoweverLongTheyGoOn)
{
    FFmpegLog::install();
    std::vector<FakeFFmpegContext> contexts(size_t(GetParam()), FakeFFmpegContext{fakeFFmpegClass()});
    constexpr int rounds = 40;
    FFmpegLogCapture log;
    qsizetype afterHalfTheRun = 0;
    for (int round = 0; round < rounds; ++round) {
        if (round == rounds / 2)
            afterHalfTheRun = log.lines().size();
        for (FakeFFmpegContext& context : contexts)
            av_log(&context, AV_LOG_ERROR, "packet %d is damaged\n", round);
    }
    const qsizetype bound = (2 * FFmpegLog::contextsWithOwnBudget + 1) * (FFmpegLog::linesPerContext + 1);
    EXPECT_LE(log.lines().size(), bound);
    EXPECT_EQ(log.lines().size(), afterHalfTheRun) << "the total grows with the run";

    // Once they stop and a context new to the table has gone on alone for a while, a context that
    // comes later has lines of its own.
    FakeFFmpegContext chatty{fakeFFmpegClass()};
    FakeFFmpegContext later{fakeFFmpegClass()};
    for (int index = 0; index < 3 * FFmpegLog::quietLines; ++index)
        av_log(&chatty, AV_LOG_ERROR, "packet %d is damaged\n", index);
    av_log(&later, AV_LOG_ERROR, "a later error\n");
    EXPECT_EQ(log.lines().last().text.toStdString(), (prefixOf(later) + QStringLiteral("a later error")).toStdString());
    for (FakeFFmpegContext& context : contexts)
        FFmpegLog::forget(&context);
    FFmpegLog::forget(&chatty);
    FFmpegLog::forget(&later);
}

// Just past the table; just past the count at which every slot is quiet before its context
// speaks again; many.
INSTANTIATE_TEST_SUITE_P(Counts, FFmpegLogContextsInTurn,
                         testing::Values(FFmpegLog::contextsWithOwnBudget + 1, FFmpegLog::quietLines + 2, 1000),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Contexts"; });

// Fewer lines in all than a quiet stretch, so that no thread's budget starts again while the
// others write, however the threads are scheduled.
TEST(FFmpegLog, ThreadsLoggingAtOnceStayWithinTheirBounds)
{
    FFmpegLog::install();
    constexpr int threadCount = 8;
    constexpr int linesPerThread = FFmpegLog::quietLines / threadCount;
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
