// FFmpeg's own log, in the log category "co.quorbel.tavlen.FFmpeg" instead of on standard error.
// install() sets FFmpeg's log callback, once per process; the readers call it before FFmpeg
// opens anything.
//
// Levels: FFmpeg's errors (and worse) are warnings of the category, shown by default; its
// warnings and information are debug lines, shown only when the category's debug lines are on
// (QT_LOGGING_RULES="co.quorbel.tavlen.FFmpeg.debug=true"); anything more verbose is dropped.
//
// Bound: at most linesPerContext lines for each FFmpeg context (the demuxer, decoder or resampler
// that writes, told apart by its address), then one line saying that the rest is left out, so a
// damaged file writes a few lines however many of its packets fail. Lines written without a
// context count as one more context. A context that has been quiet for a minute (offered no
// line) starts afresh. The owner of a demuxer, decoder or resampler calls forget() as it frees it
// (freeResampler() for a resampler), so that a later context at the same address starts afresh
// too. The budgets are a table of contextsWithOwnBudget entries: a context new to a full table
// takes the entry heard from least recently, whose context starts afresh if it comes back.
//
// Over all contexts, at most linesPerMinute lines are written in any minute (any 60 s of the
// clock), however many contexts speak and however they take turns: the last line the minute
// allows says that further messages are left out for a while, and then nothing is written until
// the oldest line of the minute is a minute old. The minute is read from the steady clock, or
// from the clock useClock() gives.
//
// Text: control characters in a line (file names and tags reach FFmpeg's lines), and the
// characters that break a line or reorder it on screen, become "?".
//
// Thread-safe: FFmpeg calls the callback on whichever thread runs it. Each line is formatted into
// a fixed buffer (longer lines are cut), and the budgets are guarded by a mutex.
#pragma once

#include "Support/Logging.h"

#include <chrono>

Q_DECLARE_LOGGING_CATEGORY(lcFFmpeg)

struct SwrContext;

namespace Support {
class Clock;
}

namespace AudioCore::FFmpegLog {

constexpr int linesPerContext = 3;
constexpr int contextsWithOwnBudget = 64;
constexpr int linesPerMinute = 600;
constexpr std::chrono::seconds minute{60};

void install();
void forget(const void* context);
// The clock the budgets read (a test's); nullptr gives back the steady clock. The budgets start
// afresh, as the times of two clocks do not compare. The clock must outlive its use, and its
// now() must be safe to call from any thread.
void useClock(const Support::Clock* clock);
// Forgets the resampler, then frees it (swr_free).
void freeResampler(SwrContext** resampler);

} // namespace AudioCore::FFmpegLog
