/*
 * Keeps the list of segments queued on the player node, each tagged with a token of the current
 * generation and a new sequence number. issue() appends segments back to back. complete() pops the
 * front only for the front's own token. throwAway() raises the generation so reports of earlier
 * segments turn stale. position() and the two length corrections read or rewrite the same list.
 */
#include "AudioCore/Player/GaplessScheduler.h"

#include "Support/CheckedNumbers.h"
#include "Support/HashCombine.h"

#include <algorithm>

namespace AudioCore {

size_t qHash(const ScheduleToken& token, size_t seed)
{
    return Support::hashFields(seed, token.generation, token.sequence);
}

SchedulingDecision::Kind SchedulingDecision::reconcile(std::optional<QUuid> queueNext,
                                                       std::optional<QUuid> scheduledNext)
{
    // With nothing queued behind, the next track is queued if there is one; otherwise any
    // difference, including a queue that now has no next track, needs a reschedule.
    if (!scheduledNext)
        return queueNext ? schedule : keep;
    return queueNext == scheduledNext ? keep : reschedule;
}

ScheduleToken GaplessScheduler::issue(QUuid trackID, qint64 frameLength, double seekOffset)
{
    ++sequence_;
    const ScheduleToken token{generation_, sequence_};
    // Example: after items of 0+1000 and 1000+500 frames, the next one starts at frame 1500.
    const qint64 start = items_.isEmpty() ? 0 : items_.last().startFrame + items_.last().frameLength;
    items_.append(ScheduledItem{token, trackID, start, frameLength, seekOffset});
    return token;
}

void GaplessScheduler::throwAway()
{
    ++generation_;
    items_.clear();
}

GaplessScheduler::CompletionOutcome GaplessScheduler::complete(const ScheduleToken& token)
{
    // Only the front item's own token of the current generation resolves; any other report is
    // stale and leaves the list as it is.
    if (token.generation != generation_ || items_.isEmpty() || items_.first().token != token)
        return CompletionOutcome::stale();
    items_.removeFirst();
    if (items_.isEmpty())
        return CompletionOutcome::reachedEnd();
    return CompletionOutcome::advanced(items_.first().trackID);
}

std::optional<double> GaplessScheduler::position(qint64 nodeSampleTime, double nodeSampleRate) const
{
    if (items_.isEmpty() || !(nodeSampleRate > 0))
        return std::nullopt;
    const ScheduledItem& item = items_.first();
    // elapsed is held between 0 and the segment's length, and the upper bound is kept at least 0
    // so clamp always gets a valid range. Example: start 1000, time 23050 at 44100 Hz with seek
    // offset 10 gives 10 + 22050/44100 = 10.5 s.
    const qint64 elapsed =
        std::clamp(nodeSampleTime - item.startFrame, qint64(0), std::max(item.frameLength, qint64(0)));
    return item.seekOffset + double(elapsed) / nodeSampleRate;
}

void GaplessScheduler::adjustLength(const ScheduleToken& token, qint64 frameLength)
{
    if (token.generation != generation_ || items_.isEmpty() || items_.last().token != token
        || frameLength < 0)
        return;
    items_.last().frameLength = frameLength;
}

bool GaplessScheduler::settleLength(const ScheduleToken& token, qint64 frameLength)
{
    if (token.generation != generation_ || frameLength < 0)
        return false;
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [&](const ScheduledItem& item) { return item.token == token; });
    if (found == items_.end())
        return false;
    found->frameLength = frameLength;
    // Each later start is recomputed from the item before it. Example: items 0+1000, 1000+500,
    // 1500+300 with the first settled to 1200 become 1200+500 and 1700+300.
    for (auto later = std::next(found); later != items_.end(); ++later)
        later->startFrame = std::prev(later)->startFrame + std::prev(later)->frameLength;
    return true;
}

qint64 GaplessScheduler::nodeFrames(qint64 fileFrames, double fileSampleRate, double nodeSampleRate)
{
    if (!(fileSampleRate > 0) || !(nodeSampleRate > 0) || fileSampleRate == nodeSampleRate)
        return fileFrames;
    // Example: 44100 frames at 44100 Hz become 48000 at 48000 Hz; an empty result from roundedInt
    // falls back to the unconverted count.
    return Support::roundedInt<qint64>(nodeSampleRate * double(fileFrames) / fileSampleRate,
                                       std::numeric_limits<qint64>::min(),
                                       std::numeric_limits<qint64>::max())
        .value_or(fileFrames);
}

} // namespace AudioCore
