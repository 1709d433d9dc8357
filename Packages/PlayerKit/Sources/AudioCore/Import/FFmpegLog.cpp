#include "AudioCore/Import/FFmpegLog.h"
#include "Support/ControlCharacters.h"

#include <QMutex>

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

enum class LogVerdict { write, writeLast, drop };

// Lines written per context, in a table that never grows (the header tells the rules). A slot
// taken over by a new context starts spent and quiet, so that it starts again, as a slot whose own
// context comes back after a quiet stretch does, only from the allowance of new starts.
class LogBudgets {
public:
    LogVerdict take(const void* context)
    {
        QMutexLocker lock(&mutex_);
        ++heard_;
        if (isQuiet(overflow_)) {
            overflow_.lines = 0;
            newStartsLeft_ = contextsWithOwnBudget;
        }
        Slot* own = find(context);
        if (!own) {
            if (Slot* free = freeSlot()) {
                *free = Slot{context, 0, true, heard_};
                own = free;
            } else if (Slot* quiet = quietestIfQuiet()) {
                *quiet = Slot{context, linesPerContext, true, quiet->lastHeard};
                own = quiet;
            }
        }
        Slot* budget = own ? own : &overflow_;
        if (own && own->lines >= linesPerContext && isQuiet(*own)) {
            if (newStartsLeft_ > 0) {
                --newStartsLeft_;
                own->lines = 0;
            } else {
                budget = &overflow_;
            }
        }
        if (own)
            own->lastHeard = heard_;
        budget->lastHeard = heard_;
        if (budget->lines >= linesPerContext)
            return LogVerdict::drop;
        ++budget->lines;
        return budget->lines == linesPerContext ? LogVerdict::writeLast : LogVerdict::write;
    }

    void forget(const void* context)
    {
        QMutexLocker lock(&mutex_);
        if (Slot* slot = find(context))
            *slot = Slot{};
    }

private:
    struct Slot {
        const void* context = nullptr;
        int lines = 0;
        bool used = false;
        quint64 lastHeard = 0; // heard_ at its last line
    };

    bool isQuiet(const Slot& slot) const { return heard_ - slot.lastHeard > quint64(quietLines); }

    Slot* find(const void* context)
    {
        for (Slot& slot : slots_)
            if (slot.used && slot.context == context)
                return &slot;
        return nullptr;
    }

    Slot* freeSlot()
    {
        for (Slot& slot : slots_)
            if (!slot.used)
                return &slot;
        return nullptr;
    }

    // The slot quiet longest, when it is quiet enough to be given up.
    Slot* quietestIfQuiet()
    {
        Slot* quietest = nullptr;
        for (Slot& slot : slots_)
            if (!quietest || slot.lastHeard < quietest->lastHeard)
                quietest = &slot;
        return quietest && isQuiet(*quietest) ? quietest : nullptr;
    }

    QMutex mutex_;
    std::array<Slot, contextsWithOwnBudget> slots_{};
    Slot overflow_;                             // the shared budget
    int newStartsLeft_ = contextsWithOwnBudget; // slots that may still start again
    quint64 heard_ = 0;                         // lines offered so far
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

    const LogVerdict verdict = logBudgets().take(context);
    if (verdict == LogVerdict::drop)
        return;
    const QString note = verdict == LogVerdict::writeLast
        ? formattedNote(context, level, "further messages from here are left out")
        : QString();
    for (const QString& line : {text, note}) {
        if (line.isEmpty())
            continue;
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

void freeResampler(SwrContext** resampler)
{
    if (*resampler)
        forget(*resampler);
    swr_free(resampler);
}

} // namespace AudioCore::FFmpegLog
