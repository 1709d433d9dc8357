/*
 * Holds the tracks in row order with a current row, a repeat mode and an optional shuffle. While
 * shuffled, shuffleOrder_ is the current pass as a list of rows, shufflePosition_ is the current
 * row's place in it, and nextPass_ is a pass drawn ahead for when repeat-all wraps. Both passes
 * hold row numbers, so append, remove and apply (used by moves, sorts and reversal) renumber them
 * along with tracks_. Navigation asks nextTarget or previousTarget for a Target, and commit()
 * makes it current, swapping in the next pass when the target starts one.
 */
#include "AudioCore/Player/PlayQueue.h"

#include "Support/NameOrder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace AudioCore {

namespace {

// Fisher–Yates over the given values.
void shuffle(QList<int>& values, QRandomGenerator& random)
{
    // Each step swaps position i with a random position from 0 to i inclusive; bounded's upper
    // limit is exclusive, hence i + 1.
    for (qsizetype i = values.size() - 1; i > 0; --i)
        std::swap(values[i], values[random.bounded(0, int(i) + 1)]);
}

// A generator of its own for one drawing, seeded from the global one, which takes a lock for
// every number: drawing a 10,000-row pass from the global generator took about 250 µs, too long
// for the main-thread hand-over at a shuffle pass boundary.
QRandomGenerator drawingGenerator()
{
    // Four 32-bit words taken from the global generator in one call seed the local one.
    quint32 seed[4];
    QRandomGenerator::global()->fillRange(seed);
    return QRandomGenerator(seed);
}

QList<int> randomOrder(int count, QRandomGenerator& random)
{
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    shuffle(order, random);
    return order;
}

// Keeps the entries whose row survives and renumbers them; newIndex is -1 for removed rows.
QList<int> remapped(const QList<int>& order, const QList<int>& newIndex)
{
    QList<int> result;
    result.reserve(order.size());
    // Example: order [2, 0, 1] with row 0 removed (newIndex [-1, 0, 1]) becomes [1, 0].
    for (int row : order)
        if (newIndex[row] >= 0)
            result.append(newIndex[row]);
    return result;
}

} // namespace

PlayQueue::PlayQueue(QList<Track> tracks) : tracks_(std::move(tracks)) {}

std::optional<Track> PlayQueue::current() const
{
    if (!currentIndex_)
        return std::nullopt;
    return tracks_[*currentIndex_];
}

bool PlayQueue::setDuration(const QUuid& id, double seconds)
{
    bool changed = false;
    // Every row with this id is updated; the result is true only if at least one duration
    // differed.
    for (Track& track : tracks_) {
        if (track.id == id && track.duration != seconds) {
            track.duration = seconds;
            changed = true;
        }
    }
    return changed;
}

void PlayQueue::append(const QList<Track>& tracks)
{
    if (tracks.isEmpty())
        return;
    const int first = int(tracks_.size());
    tracks_.append(tracks);
    // Unshuffled, new rows simply follow in row order; shuffled, each new row is placed at random
    // in both passes.
    if (!isShuffled_)
        return;
    QRandomGenerator random = drawingGenerator();
    for (int row = first; row < int(tracks_.size()); ++row) {
        const int length = int(shuffleOrder_.size());
        // New rows go only after the current position, so this pass still reaches them. Example: 5
        // entries and position 2 draw an index from 3 to 5; with no current row (position -1), any
        // place from 0 is allowed.
        const int earliest = std::min(length, shufflePosition_ + 1);
        shuffleOrder_.insert(random.bounded(earliest, length + 1), row);
        nextPass_.insert(random.bounded(0, int(nextPass_.size()) + 1), row);
    }
}

void PlayQueue::remove(int row)
{
    if (row < 0 || row >= tracks_.size())
        return;
    const bool wasCurrent = currentIndex_ == row;
    tracks_.removeAt(row);

    if (isShuffled_) {
        // If the removed entry lay before the position, the position moves back one so it still
        // points at the same entry. Rows above the removed one then shift down by one in both
        // passes.
        const qsizetype position = shuffleOrder_.indexOf(row);
        if (position >= 0) {
            shuffleOrder_.removeAt(position);
            if (position < shufflePosition_)
                --shufflePosition_;
        }
        for (int& entry : shuffleOrder_)
            if (entry > row)
                --entry;
        nextPass_.removeAll(row);
        for (int& entry : nextPass_)
            if (entry > row)
                --entry;
    }

    // An empty queue has no current row; a current row above the removed one just shifts down.
    if (tracks_.isEmpty()) {
        currentIndex_.reset();
        shufflePosition_ = -1;
    } else if (!wasCurrent) {
        if (currentIndex_ && *currentIndex_ > row)
            --*currentIndex_;
    } else if (isShuffled_) {
        // The current row was removed. Shuffled, the entry that moved into its position takes
        // over, or the last entry when it was at the end; unshuffled, the row that slid into its
        // place, or the new last row.
        shufflePosition_ = std::min(int(shuffleOrder_.size()) - 1, shufflePosition_);
        currentIndex_ = shuffleOrder_[shufflePosition_];
    } else {
        currentIndex_ = std::min(row, int(tracks_.size()) - 1);
    }
}

void PlayQueue::remove(const QSet<int>& rows)
{
    const int count = int(tracks_.size());
    // newIndex first marks each removed row with -1 and then receives each kept row's new number;
    // rows out of range are ignored.
    QList<int> newIndex(count, 0);
    int removed = 0;
    for (int row : rows) {
        if (row >= 0 && row < count && newIndex[row] == 0) {
            newIndex[row] = -1;
            ++removed;
        }
    }
    if (removed == 0)
        return;
    QList<Track> kept;
    kept.reserve(count - removed);
    // Example: 4 rows with {1} removed give newIndex [0, -1, 1, 2].
    for (int row = 0; row < count; ++row) {
        if (newIndex[row] < 0)
            continue;
        newIndex[row] = int(kept.size());
        kept.append(std::move(tracks_[row]));
    }
    tracks_ = std::move(kept);

    // The current row survives, or the first surviving row after it in play order takes its
    // place, else the last surviving row of that order.
    std::optional<int> current;
    if (currentIndex_ && !tracks_.isEmpty()) {
        if (newIndex[*currentIndex_] >= 0) {
            current = newIndex[*currentIndex_];
        } else if (isShuffled_) {
            for (qsizetype p = shufflePosition_ + 1; p < shuffleOrder_.size() && !current; ++p)
                if (newIndex[shuffleOrder_[p]] >= 0)
                    current = newIndex[shuffleOrder_[p]];
        } else {
            for (int row = *currentIndex_ + 1; row < count && !current; ++row)
                if (newIndex[row] >= 0)
                    current = newIndex[row];
        }
    }

    if (isShuffled_) {
        shuffleOrder_ = remapped(shuffleOrder_, newIndex);
        nextPass_ = remapped(nextPass_, newIndex);
        if (currentIndex_ && !tracks_.isEmpty() && !current)
            current = shuffleOrder_.last();
        // The position is looked up again because remapping shortened the pass; with no current
        // row it returns to -1.
        shufflePosition_ = current ? int(shuffleOrder_.indexOf(*current)) : -1;
    } else if (currentIndex_ && !tracks_.isEmpty() && !current) {
        current = int(tracks_.size()) - 1;
    }
    currentIndex_ = current;
}

void PlayQueue::crop(const QSet<int>& keeping)
{
    // crop removes the complement, so it shares remove's handling of the current row and the
    // passes.
    QSet<int> complement;
    for (int row = 0; row < tracks_.size(); ++row)
        if (!keeping.contains(row))
            complement.insert(row);
    remove(complement);
}

bool PlayQueue::move(const QSet<int>& rows, int offset)
{
    const int count = int(tracks_.size());
    QList<bool> moved(count, false);
    int lowest = count;
    int highest = -1;
    for (int row : rows) {
        if (row < 0 || row >= count)
            continue;
        moved[row] = true;
        lowest = std::min(lowest, row);
        highest = std::max(highest, row);
    }
    if (highest < 0)
        return false;
    // The offset is clamped so the block stays in range. Example: rows {2, 3} of 6 moved by +5
    // move by 2, to rows 4 and 5.
    offset = std::clamp(offset, -lowest, count - 1 - highest);
    if (offset == 0)
        return false;

    QList<int> order(count);
    int nextUnmoved = 0;
    // order[destination] is the source row: moved rows land offset places further on, and unmoved
    // rows fill the other places in their old order. Example: 4 rows with {0} moved by +2 give [1,
    // 2, 0, 3].
    for (int destination = 0; destination < count; ++destination) {
        const int source = destination - offset;
        if (source >= 0 && source < count && moved[source]) {
            order[destination] = source;
            continue;
        }
        while (moved[nextUnmoved])
            ++nextUnmoved;
        order[destination] = nextUnmoved++;
    }
    apply(order);
    return true;
}

bool PlayQueue::reorder(const QList<int>& order)
{
    const int count = int(tracks_.size());
    // order must be a permutation of the right size, with each row in range and used once; the
    // identity returns false, since nothing would move.
    if (order.size() != count)
        return false;
    QList<bool> seen(count, false);
    bool identity = true;
    for (int i = 0; i < count; ++i) {
        const int row = order[i];
        if (row < 0 || row >= count || seen[row])
            return false;
        seen[row] = true;
        identity = identity && row == i;
    }
    if (identity)
        return false;
    apply(order);
    return true;
}

bool PlayQueue::sort(const std::function<QString(const Track&)>& key)
{
    QStringList names;
    names.reserve(tracks_.size());
    for (const Track& track : tracks_)
        names.append(key(track));
    // The sorted list of rows goes through reorder, which validates it and reports whether
    // anything moved.
    return reorder(Support::NameOrder::sorted(names));
}

bool PlayQueue::reverse()
{
    QList<int> order(tracks_.size());
    // Filling from the back with 0, 1, … gives [n-1, …, 0].
    std::iota(order.rbegin(), order.rend(), 0);
    return reorder(order);
}

bool PlayQueue::randomize()
{
    QRandomGenerator random = drawingGenerator();
    return randomize(random);
}

bool PlayQueue::randomize(QRandomGenerator& random)
{
    // This reorders the rows themselves, unlike setShuffle, which only changes the play order; a
    // draw that comes out as the identity returns false.
    return reorder(randomOrder(int(tracks_.size()), random));
}

void PlayQueue::removeAll()
{
    tracks_.clear();
    currentIndex_.reset();
    shuffleOrder_.clear();
    nextPass_.clear();
    shufflePosition_ = -1;
}

void PlayQueue::select(int row)
{
    if (row < 0 || row >= tracks_.size())
        return;
    currentIndex_ = row;
    if (!isShuffled_)
        return;
    // Selecting while shuffled starts a fresh pass with the chosen row first and the others at
    // random; nextPass_ is left as it was.
    QList<int> others;
    others.reserve(tracks_.size() - 1);
    for (int other = 0; other < tracks_.size(); ++other)
        if (other != row)
            others.append(other);
    QRandomGenerator random = drawingGenerator();
    shuffle(others, random);
    shuffleOrder_ = {row};
    shuffleOrder_.append(others);
    shufflePosition_ = 0;
}

std::optional<Track> PlayQueue::next()
{
    // Only repeat-all wraps past the end.
    const auto target = nextTarget(repeatMode_ == RepeatMode::all);
    if (!target)
        return std::nullopt;
    commit(*target);
    return current();
}

std::optional<Track> PlayQueue::previous()
{
    const auto target = previousTarget(repeatMode_ == RepeatMode::all);
    if (!target)
        return std::nullopt;
    commit(*target);
    return current();
}

std::optional<Track> PlayQueue::advanceAfterTrackEnd()
{
    if (!currentIndex_)
        return std::nullopt;
    // Repeat-one stays on the same track; every other mode behaves like next().
    if (repeatMode_ == RepeatMode::one)
        return current();
    return next();
}

std::optional<int> PlayQueue::indexAfterCurrentEnds() const
{
    if (!currentIndex_)
        return std::nullopt;
    if (repeatMode_ == RepeatMode::one)
        return currentIndex_;
    // Picks the same row advanceAfterTrackEnd would, without committing it, so no next pass is
    // drawn.
    const auto target = nextTarget(repeatMode_ == RepeatMode::all);
    if (!target)
        return std::nullopt;
    return target->row;
}

void PlayQueue::setShuffle(bool on)
{
    QRandomGenerator random = drawingGenerator();
    setShuffle(on, random);
}

void PlayQueue::setShuffle(bool on, QRandomGenerator& random)
{
    if (on == isShuffled_)
        return;
    isShuffled_ = on;
    if (!on) {
        shuffleOrder_.clear();
        nextPass_.clear();
        shufflePosition_ = -1;
        return;
    }
    shuffleOrder_ = randomOrder(int(tracks_.size()), random);
    if (currentIndex_) {
        // The current row is swapped to the front of the new pass, so it counts as played at
        // position 0.
        std::swap(shuffleOrder_[0], shuffleOrder_[shuffleOrder_.indexOf(*currentIndex_)]);
        shufflePosition_ = 0;
    } else {
        shufflePosition_ = -1;
    }
    // Drawn separately, ready for the first wrap under repeat-all.
    nextPass_ = randomOrder(int(tracks_.size()), random);
}

std::optional<PlayQueue::Target> PlayQueue::nextTarget(bool wrap) const
{
    if (tracks_.isEmpty())
        return std::nullopt;
    if (!isShuffled_) {
        if (!currentIndex_)
            return Target{0, -1, false};
        if (*currentIndex_ + 1 < tracks_.size())
            return Target{*currentIndex_ + 1, -1, false};
        if (wrap)
            return Target{0, -1, false};
        return std::nullopt;
    }
    // With no current row, the position is -1, so the pass starts at its first entry.
    const int position = shufflePosition_ + 1;
    if (position < shuffleOrder_.size())
        return Target{shuffleOrder_[position], position, false};
    // Past the end of the pass, repeat-all starts the prepared next pass at its position 0.
    if (wrap && !nextPass_.isEmpty())
        return Target{nextPass_.first(), 0, true};
    return std::nullopt;
}

std::optional<PlayQueue::Target> PlayQueue::previousTarget(bool wrap) const
{
    if (!currentIndex_)
        return std::nullopt;
    if (!isShuffled_) {
        if (*currentIndex_ >= 1)
            return Target{*currentIndex_ - 1, -1, false};
        if (wrap)
            return Target{int(tracks_.size()) - 1, -1, false};
        return std::nullopt;
    }
    if (shufflePosition_ >= 1)
        return Target{shuffleOrder_[shufflePosition_ - 1], shufflePosition_ - 1, false};
    // Going back from the pass's first entry under repeat-all wraps to this pass's last entry, not
    // into an earlier pass.
    if (wrap && !shuffleOrder_.isEmpty())
        return Target{shuffleOrder_.last(), int(shuffleOrder_.size()) - 1, false};
    return std::nullopt;
}

void PlayQueue::commit(const Target& target)
{
    // The prepared pass becomes the current one, and another is drawn for the wrap after it.
    if (target.startsNextPass) {
        shuffleOrder_ = nextPass_;
        QRandomGenerator random = drawingGenerator();
        nextPass_ = randomOrder(int(tracks_.size()), random);
    }
    currentIndex_ = target.row;
    if (isShuffled_)
        shufflePosition_ = target.position;
}

void PlayQueue::apply(const QList<int>& order)
{
    // inverse maps old rows to new rows. Example: order [2, 0, 1] gives inverse [1, 2, 0], so an
    // old current row 0 becomes row 1.
    QList<int> inverse(order.size());
    QList<Track> reordered;
    reordered.reserve(order.size());
    for (int destination = 0; destination < order.size(); ++destination) {
        inverse[order[destination]] = destination;
        reordered.append(std::move(tracks_[order[destination]]));
    }
    tracks_ = std::move(reordered);
    if (currentIndex_)
        currentIndex_ = inverse[*currentIndex_];
    // The passes keep their play order; only the row numbers they hold change.
    for (int& row : shuffleOrder_)
        row = inverse[row];
    for (int& row : nextPass_)
        row = inverse[row];
}

} // namespace AudioCore
