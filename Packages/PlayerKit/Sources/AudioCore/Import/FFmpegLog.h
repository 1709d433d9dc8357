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
// context count as one more context. The owner of a demuxer, decoder or resampler calls forget()
// as it frees it (freeResampler() for a resampler), so that a later context at the same address
// starts afresh.
//
// The budgets are a fixed table of contextsWithOwnBudget slots. Quiet is counted in the lines
// FFmpeg offers (written or left out), not in time. A slot whose context has been quiet for
// quietLines lines may start again: for a new context that takes it over (that frees the slots of
// the decoders a demuxer makes for itself to read the stream info, which are never forgotten), or,
// when spent, for its own context when it comes back. Such new starts come from an allowance of
// contextsWithOwnBudget of them. A context that finds no free slot and no quiet one, or finds the
// allowance spent, writes from one shared budget instead. The allowance and the shared budget
// start again once quietLines lines have passed with no line on the shared budget. A context keeps
// its slot, and so its spent budget, while it is heard at least once in every quietLines lines; a
// context at a reused address whose slot is still held goes on with what is left of that budget.
//
// So the log writes one budget for each slot given out free (at first, and after each forget()),
// and on top at most contextsWithOwnBudget + 1 budgets until the next such quiet stretch: however
// many contexts never forgotten speak in turn, and for however long, at most
// (2 * contextsWithOwnBudget + 1) * (linesPerContext + 1) lines in all. After a quiet stretch a
// context always has lines of its own: its slot starts again, or it takes a quiet one, or the
// shared budget is whole.
//
// Text: control characters in a line (file names and tags reach FFmpeg's lines), and the
// characters that break a line or reorder it on screen, become "?".
//
// Thread-safe: FFmpeg calls the callback on whichever thread runs it. Each line is formatted into
// a fixed buffer (longer lines are cut), and the table is guarded by a mutex.
#pragma once

#include "Support/Logging.h"

Q_DECLARE_LOGGING_CATEGORY(lcFFmpeg)

struct SwrContext;

namespace AudioCore::FFmpegLog {

constexpr int linesPerContext = 3;
constexpr int contextsWithOwnBudget = 64;
// How many lines FFmpeg offers while a slot, or the shared budget, is quiet before it starts again:
// as many as the whole table may write.
constexpr int quietLines = contextsWithOwnBudget * (linesPerContext + 1);

void install();
void forget(const void* context);
// Forgets the resampler, then frees it (swr_free).
void freeResampler(SwrContext** resampler);

} // namespace AudioCore::FFmpegLog
