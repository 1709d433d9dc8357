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

// Lines written per context, in a table that never grows. A context that finds no slot takes the
// one whose context has been quiet longest, once that one has been quiet for quietLines lines;
// until then it writes from the overflow budget, which starts again once it has been quiet as
// long. "Quiet" counts the lines FFmpeg offers (written or left out), not time: a context that
// keeps complaining keeps its slot, and so its spent budget.
class LogBudgets {
public:
    LogVerdict take(const void* context)
    {
        QMutexLocker lock(&mutex_);
        ++heard_;
        Slot* slot = find(context);
        if (!slot) {
            slot = freeOrQuietSlot();
            if (slot) {
                *slot = Slot{context, 0, true, heard_};
            } else {
                slot = &overflow_;
                if (isQuiet(overflow_))
                    overflow_.lines = 0;
            }
        }
        slot->lastHeard = heard_;
        if (slot->lines >= linesPerContext)
            return LogVerdict::drop;
        ++slot->lines;
        return slot->lines == linesPerContext ? LogVerdict::writeLast : LogVerdict::write;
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

    // A free slot, else the slot quiet longest when it is quiet enough to be given up.
    Slot* freeOrQuietSlot()
    {
        Slot* quietest = nullptr;
        for (Slot& slot : slots_) {
            if (!slot.used)
                return &slot;
            if (!quietest || slot.lastHeard < quietest->lastHeard)
                quietest = &slot;
        }
        return quietest && isQuiet(*quietest) ? quietest : nullptr;
    }

    QMutex mutex_;
    std::array<Slot, contextsWithOwnBudget> slots_{};
    Slot overflow_;
    quint64 heard_ = 0; // lines offered so far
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
