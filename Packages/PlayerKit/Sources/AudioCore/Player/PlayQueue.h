// The local player's list of tracks with everything that decides what plays next: the current
// row, the repeat mode and the shuffle state. A plain value without audio knowledge; its owner
// confines it to the main thread.
//
// Shuffle is an explicit play order over the rows: `shuffleOrder` is the pass in progress,
// `shufflePosition` the current row's place in it (-1 before any row of the pass played), and
// `nextPass` the order of the pass after it, drawn ahead so the row that follows a pass boundary
// is known before the boundary is reached.
//
//   off ──setShuffle(true), no current row──▶ on, nothing played (position -1)
//   off ──setShuffle(true), current row─────▶ on, in a pass (position 0)
//   in a pass ──commit of a next-pass target──▶ in a pass (nextPass becomes shuffleOrder,
//                                                a new nextPass is drawn)
//   any ──setShuffle(false)──▶ off
//
// Invariants kept by every operation:
//   - currentIndex, when present, lies in 0 ..< tracks.size(); an empty queue has no current
//     row and shufflePosition -1;
//   - not shuffled: both orders empty and shufflePosition -1;
//   - shuffled: both orders hold every row index exactly once, and when a current row exists
//     shuffleOrder[shufflePosition] is that row.
//
// Large queues (100k rows) are edited as a whole: removing an index set, moving, reordering and
// turning shuffle on are linear in the number of rows.
#pragma once

#include "AudioCore/RepeatMode.h"
#include "AudioCore/Track.h"

#include <QList>
#include <QSet>
#include <functional>
#include <optional>

class QRandomGenerator;

namespace AudioCore {

class PlayQueue {
public:
    PlayQueue() = default;
    explicit PlayQueue(QList<Track> tracks);

    const QList<Track>& tracks() const { return tracks_; }
    std::optional<int> currentIndex() const { return currentIndex_; }
    RepeatMode repeatMode() const { return repeatMode_; }
    void setRepeatMode(RepeatMode mode) { repeatMode_ = mode; }
    bool isShuffled() const { return isShuffled_; }
    const QList<int>& shuffleOrder() const { return shuffleOrder_; }
    int shufflePosition() const { return shufflePosition_; }
    const QList<int>& nextPass() const { return nextPass_; }

    std::optional<Track> current() const;

    // Edits. Rows are zero-based; rows that do not exist are ignored.
    void append(const QList<Track>& tracks);
    // Sets the duration of every row of the track with that id (its length as decoded); false
    // when no row changed.
    bool setDuration(const QUuid& id, double seconds);
    void remove(int row);
    // The result of removing each row one by one, highest first, computed in one pass.
    void remove(const QSet<int>& rows);
    void crop(const QSet<int>& keeping);
    bool move(const QSet<int>& rows, int offset);
    // New row i takes old row order[i]. False, and nothing changes, for a list that is not a
    // permutation of the rows or is the identity.
    bool reorder(const QList<int>& order);
    bool sort(const std::function<QString(const Track&)>& key);
    bool reverse();
    bool randomize();
    bool randomize(QRandomGenerator& random);
    void removeAll();

    // Navigation.
    void select(int row);
    std::optional<Track> next();
    std::optional<Track> previous();
    std::optional<Track> advanceAfterTrackEnd();
    std::optional<int> indexAfterCurrentEnds() const;
    void setShuffle(bool on);
    void setShuffle(bool on, QRandomGenerator& random);

    bool operator==(const PlayQueue&) const = default;

private:
    struct Target {
        int row;
        int position; // in shuffleOrder (or nextPass when it starts the next pass); -1 unshuffled
        bool startsNextPass;
    };

    std::optional<Target> nextTarget(bool wrap) const;
    std::optional<Target> previousTarget(bool wrap) const;
    void commit(const Target& target);
    void apply(const QList<int>& order);

    QList<Track> tracks_;
    std::optional<int> currentIndex_;
    RepeatMode repeatMode_ = RepeatMode::off;
    bool isShuffled_ = false;
    QList<int> shuffleOrder_;
    int shufflePosition_ = -1;
    QList<int> nextPass_;
};

} // namespace AudioCore
