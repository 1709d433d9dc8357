#include "AudioCore/Import/FFmpegLog.h"
#include "Support/Clock.h"
#include "Support/ControlCharacters.h"

#include <QMutex>
#include <QStringList>

#include <array>
#include <cstdarg>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

TAVLEN_LOGGING_CATEGORY(lcFFmpeg, "FFmpeg")

namespace AudioCore::FFmpegLog {

namespace {

constexpr int formattedLineBytes = 1024;

using TimePoint = std::chrono::steady_clock::time_point;

enum class LogVerdict { write, writeLast, drop };

// Lines written per context, in a table that never grows (the header tells the rules).
class ContextBudgets {
public:
    LogVerdict take(const void* context, TimePoint now)
    {
        Entry& entry = entryFor(context, now);
        if (now - entry.lastHeard >= minute)
            entry.lines = 0;
        entry.lastHeard = now;
        if (entry.lines >= linesPerContext)
            return LogVerdict::drop;
        ++entry.lines;
        return entry.lines == linesPerContext ? LogVerdict::writeLast : LogVerdict::write;
    }

    void forget(const void* context)
    {
        for (Entry& entry : entries_)
            if (entry.used && entry.context == context)
                entry = Entry{};
    }

private:
    struct Entry {
        const void* context = nullptr;
        bool used = false;
        int lines = 0;
        TimePoint lastHeard;
    };

    // The context's entry; else a free one, else the one heard from least recently, started
    // afresh for this context.
    Entry& entryFor(const void* context, TimePoint now)
    {
        Entry* chosen = nullptr;
        for (Entry& entry : entries_) {
            if (entry.used && entry.context == context)
                return entry;
            if (!chosen || (chosen->used && (!entry.used || entry.lastHeard < chosen->lastHeard)))
                chosen = &entry;
        }
        *chosen = Entry{context, true, 0, now};
        return *chosen;
    }

    std::array<Entry, contextsWithOwnBudget> entries_{};
};

enum class RateVerdict { write, writeNotice, drop };

// At most linesPerMinute lines in any minute: the times of the lines written in the last minute,
// oldest first, in a ring. The last line a minute allows is the notice that the rest is left out.
class MinuteRateLimit {
public:
    RateVerdict take(TimePoint now)
    {
        while (count_ > 0 && now - written_[first_] >= minute) {
            first_ = (first_ + 1) % linesPerMinute;
            --count_;
        }
        if (count_ >= linesPerMinute)
            return RateVerdict::drop;
        written_[(first_ + count_) % linesPerMinute] = now;
        ++count_;
        return count_ == linesPerMinute ? RateVerdict::writeNotice : RateVerdict::write;
    }

private:
    std::array<TimePoint, linesPerMinute> written_{};
    int first_ = 0;
    int count_ = 0;
};

// What a line of FFmpeg's may write: its own text, the note that its context's further lines are
// left out, the notice that all further lines are left out for a while.
struct LogPermit {
    bool text = false;
    bool contextNote = false;
    bool minuteNotice = false;
};

class LogBudgets {
public:
    LogPermit take(const void* context)
    {
        QMutexLocker lock(&mutex_);
        const TimePoint now = clock_ ? clock_->now() : std::chrono::steady_clock::now();
        const LogVerdict verdict = contexts_.take(context, now);
        LogPermit permit;
        if (verdict == LogVerdict::drop)
            return permit;
        // The text, then its context's note; the minute's last line is its notice instead.
        const int lines = verdict == LogVerdict::writeLast ? 2 : 1;
        for (int line = 0; line < lines; ++line) {
            const RateVerdict rate = minute_.take(now);
            if (rate == RateVerdict::drop)
                break;
            if (rate == RateVerdict::writeNotice) {
                permit.minuteNotice = true;
                break;
            }
            (line == 0 ? permit.text : permit.contextNote) = true;
        }
        return permit;
    }

    void forget(const void* context)
    {
        QMutexLocker lock(&mutex_);
        contexts_.forget(context);
    }

    void useClock(const Support::Clock* clock)
    {
        QMutexLocker lock(&mutex_);
        clock_ = clock;
        contexts_ = ContextBudgets();
        minute_ = MinuteRateLimit();
    }

private:
    QMutex mutex_;
    const Support::Clock* clock_ = nullptr;
    ContextBudgets contexts_;
    MinuteRateLimit minute_;
};

LogBudgets& logBudgets()
{
    static LogBudgets budgets;
    return budgets;
}

// One line as FFmpeg would print it, prefixed with the context's name and address, without its
// line break; cut to the buffer. Empty when the message is. File names, tags and addresses reach
// FFmpeg's lines as they are: control characters become "?", as FFmpeg's own printer does, so a
// line can move no terminal's cursor nor start an escape sequence.
QString formattedLine(void* context, int level, const char* format, va_list arguments)
{
    char line[formattedLineBytes];
    int printPrefix = 1;
    av_log_format_line(context, level, format, arguments, line, sizeof line, &printPrefix);
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        --length;
    return Support::replacingControlCharacters(QString::fromUtf8(line, qsizetype(length)));
}

QString formattedNote(void* context, int level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    QString line = formattedLine(context, level, format, arguments);
    va_end(arguments);
    return line;
}

void writeFFmpegLine(void* context, int level, const char* format, va_list arguments)
{
    level &= 0xff; // the bits above carry a colour hint
    const bool error = level <= AV_LOG_ERROR;
    if (error ? !lcFFmpeg().isWarningEnabled()
              : level > AV_LOG_INFO || !lcFFmpeg().isDebugEnabled())
        return;
    const QString text = formattedLine(context, level, format, arguments);
    if (text.isEmpty())
        return;

    const LogPermit permit = logBudgets().take(context);
    QStringList lines;
    if (permit.text)
        lines.append(text);
    if (permit.contextNote)
        lines.append(formattedNote(context, level, "further messages from here are left out"));
    if (permit.minuteNotice)
        lines.append(formattedNote(nullptr, level, "further messages from FFmpeg are left out for a while"));
    for (const QString& line : std::as_const(lines)) {
        if (error)
            qCWarning(lcFFmpeg).noquote() << line;
        else
            qCDebug(lcFFmpeg).noquote() << line;
    }
}

} // namespace

void install()
{
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(&writeFFmpegLine); });
}

void forget(const void* context)
{
    // Lines written without a context keep their one budget.
    if (context)
        logBudgets().forget(context);
}

void useClock(const Support::Clock* clock)
{
    logBudgets().useClock(clock);
}

void freeResampler(SwrContext** resampler)
{
    if (*resampler)
        forget(*resampler);
    swr_free(resampler);
}

} // namespace AudioCore::FFmpegLog
