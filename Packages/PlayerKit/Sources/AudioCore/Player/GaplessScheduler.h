// Bookkeeping of the segments queued on the engine's player node, so that the node's late
// completion reports can be told apart: current ones move playback on, those of a schedule that
// was thrown away since (seek, stop, skip, queue change) are stale. It also turns the node's
// sample time into the position within the current track. A plain value used on the main thread
// only; the owner performs the node calls itself.
//
//   empty ──issue()──▶ items [a] ──issue()──▶ [a, b] ──complete(a)──▶ [b]  (advanced to b)
//   [b] ──complete(b)──▶ empty (reachedEnd)
//   any ──throwAway()──▶ empty, generation + 1: every earlier token is stale
//
// Each item starts where the one before it ends; the first item after a throw-away (or on an
// empty schedule) starts at node frame 0, matching a node that is restarted.
#pragma once

#include <QList>
#include <QUuid>
#include <QtGlobal>
#include <optional>

namespace AudioCore {

struct ScheduleToken {
    quint64 generation = 0;
    quint64 sequence = 0; // unique over the scheduler's life

    bool operator==(const ScheduleToken&) const = default;
};

size_t qHash(const ScheduleToken& token, size_t seed = 0);

struct ScheduledItem {
    ScheduleToken token;
    QUuid trackID;
    qint64 startFrame = 0; // node frames since the node's last start
    qint64 frameLength = 0; // node frames
    double seekOffset = 0; // seconds into the track where the segment's audio begins

    bool operator==(const ScheduledItem&) const = default;
};

// Whether the track queued behind the current one is still the queue's following track.
class SchedulingDecision {
public:
    enum Kind {
        keep, // nothing to do
        schedule, // nothing queued behind, but the queue has a following track: queue it
        reschedule, // what is queued behind is not the following track (or there is none)
    };

    static Kind reconcile(std::optional<QUuid> queueNext, std::optional<QUuid> scheduledNext);
};

class GaplessScheduler {
public:
    struct CompletionOutcome {
        enum class Kind { advanced, stale, reachedEnd };
        Kind kind;
        QUuid trackID; // of the segment that now plays, for `advanced`

        static CompletionOutcome advanced(QUuid trackID) { return {Kind::advanced, trackID}; }
        static CompletionOutcome stale() { return {Kind::stale, {}}; }
        static CompletionOutcome reachedEnd() { return {Kind::reachedEnd, {}}; }
        bool operator==(const CompletionOutcome&) const = default;
    };

    quint64 generation() const { return generation_; }
    quint64 sequence() const { return sequence_; }
    const QList<ScheduledItem>& items() const { return items_; }

    // Issues the next token and records a segment behind the last one.
    ScheduleToken issue(QUuid trackID, qint64 frameLength, double seekOffset);
    // Raises the generation and forgets every item; every token issued before becomes stale.
    void throwAway();

    // Resolves a completion report of the node. A stale answer changes nothing.
    CompletionOutcome complete(const ScheduleToken& token);

    // Seconds within the current track; absent with no items or a rate not above 0. Held within
    // the current segment while its report is on its way.
    std::optional<double> position(qint64 nodeSampleTime, double nodeSampleRate) const;

    // Sets the length of the last item when the token is its own and the length not negative,
    // for a source whose length is known only after its last audio was scheduled.
    void adjustLength(const ScheduleToken& token, qint64 frameLength);

    // Corrects the length of the item with this token once its real length is known (a decoder
    // reached the end of a file whose declared length was only an estimate) and moves every
    // later item by the difference, so the items stay back to back. False, and nothing
    // changes, for a stale or unknown token or a negative length.
    bool settleLength(const ScheduleToken& token, qint64 frameLength);

    // A file's frame count at the node's rate, rounded (halves away from zero) and saturated at
    // the 64-bit range; unchanged for equal rates or a rate not above 0.
    static qint64 nodeFrames(qint64 fileFrames, double fileSampleRate, double nodeSampleRate);

private:
    quint64 generation_ = 0;
    quint64 sequence_ = 0;
    QList<ScheduledItem> items_;
};

} // namespace AudioCore
