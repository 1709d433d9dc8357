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
// context share one such budget. The owner of a demuxer, decoder or resampler calls forget() as
// it frees it (freeResampler() for a resampler), so that a later context at the same address
// starts afresh. The budgets are a fixed table of contextsWithOwnBudget slots. A slot goes to a
// new context once its own context has been quiet for quietLines lines (the lines FFmpeg offers,
// written or left out): that frees the slots of the decoders a demuxer makes for itself (to read
// the stream info), which are never forgotten. Until a slot is free or quiet, new contexts share
// one more budget, which starts again once it has been quiet as long. A context keeps its slot,
// and so its spent budget, while it is heard at least once in every quietLines lines; a context
// that comes after a quiet stretch always has lines of its own. A context at a reused address
// whose slot is still held writes what is left of the earlier budget.
//
// Text: control characters in a line (file names and tags reach FFmpeg's lines) become "?".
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
