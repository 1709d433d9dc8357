// The player's queue edits. Each is one notifying mutation of the queue, after which playback is
// made to agree with the new queue: a restart when the playing row went, otherwise a repair of
// the segment queued behind the current one. Edit and decision happen in one main-thread turn,
// so a completion report of the node comes before or after the whole edit.
#include "AudioCore/Player/Player.h"

namespace AudioCore {

void Player::enqueue(const QList<Track>& tracks)
{
    mutateQueue([&](PlayQueue& queue) { queue.append(tracks); });
    reconcileSchedule();
}

void Player::removeTrack(int row)
{
    const bool wasCurrent = queue_.currentIndex() == row;
    if (wasCurrent)
        setCurrentTime(0);
    mutateQueue([row](PlayQueue& queue) { queue.remove(row); });
    restartAfterRemoval(wasCurrent);
}

void Player::removeTracks(const QSet<int>& rows)
{
    QSet<int> kept;
    for (int row : rows) {
        if (row >= 0 && row < queue_.tracks().size())
            kept.insert(row);
    }
    if (kept.isEmpty())
        return;
    const std::optional<int> current = queue_.currentIndex();
    const bool wasCurrent = current && kept.contains(*current);
    if (wasCurrent)
        setCurrentTime(0);
    mutateQueue([&kept](PlayQueue& queue) { queue.remove(kept); });
    restartAfterRemoval(wasCurrent);
}

void Player::restartAfterRemoval(bool wasCurrent)
{
    if (!wasCurrent || state_ == PlaybackState::stopped || stream_) {
        reconcileSchedule();
        return;
    }
    const bool autoplay =
        state_ == PlaybackState::loading ? autoplayAfterLoad_ : state_ == PlaybackState::playing;
    if (!queue_.current())
        stop();
    else
        startCurrentTrack(autoplay);
}

void Player::moveTracks(const QSet<int>& rows, int offset)
{
    if (mutateQueue([&](PlayQueue& queue) { return queue.move(rows, offset); }))
        reconcileSchedule();
}

void Player::sortQueue(const std::function<QString(const Track&)>& key)
{
    if (mutateQueue([&](PlayQueue& queue) { return queue.sort(key); }))
        reconcileSchedule();
}

void Player::reverseQueue()
{
    if (mutateQueue([](PlayQueue& queue) { return queue.reverse(); }))
        reconcileSchedule();
}

void Player::randomizeQueue()
{
    if (mutateQueue([](PlayQueue& queue) { return queue.randomize(); }))
        reconcileSchedule();
}

bool Player::restoreQueue(const QList<Track>& tracks, std::optional<int> currentIndex, RepeatMode repeatMode,
                          bool isShuffled)
{
    if (state_ != PlaybackState::stopped || !queue_.tracks().isEmpty() || tracks.isEmpty())
        return false;
    mutateQueue([&](PlayQueue& queue) { queue.append(tracks); });
    mutateQueue([repeatMode](PlayQueue& queue) { queue.setRepeatMode(repeatMode); });
    if (currentIndex && *currentIndex >= 0 && *currentIndex < tracks.size())
        mutateQueue([row = *currentIndex](PlayQueue& queue) { queue.select(row); });
    if (isShuffled)
        mutateQueue([](PlayQueue& queue) { queue.setShuffle(true); });
    return true;
}

void Player::clearQueue()
{
    if (!stream_) // a running stream goes on playing
        stop();
    mutateQueue([](PlayQueue& queue) { queue.removeAll(); });
}

} // namespace AudioCore
