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
// starts afresh; the decoders a demuxer makes for itself (to read the stream info) are not
// forgotten, and one of them at a reused address writes what is left of the earlier budget. The
// budgets are a fixed table of contextsWithOwnBudget slots; the contexts that find every slot
// taken share one more budget, so the log stays bounded however many contexts write.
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

void install();
void forget(const void* context);
// Forgets the resampler, then frees it (swr_free).
void freeResampler(SwrContext** resampler);

} // namespace AudioCore::FFmpegLog
