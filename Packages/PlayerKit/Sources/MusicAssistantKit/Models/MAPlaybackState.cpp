/*
 * Maps a player's optional state text to MAPlaybackState by exact, case-sensitive comparison.
 */
#include "MusicAssistantKit/Models/MAPlaybackState.h"

namespace MusicAssistantKit {

MAPlaybackState playbackStateFrom(const std::optional<QString>& text)
{
    // Absent text and unmatched text, such as "Playing" or "stopped", both give unknown.
    if (!text)
        return MAPlaybackState::unknown;
    if (*text == u"idle")
        return MAPlaybackState::idle;
    if (*text == u"paused")
        return MAPlaybackState::paused;
    if (*text == u"playing")
        return MAPlaybackState::playing;
    return MAPlaybackState::unknown;
}

} // namespace MusicAssistantKit
