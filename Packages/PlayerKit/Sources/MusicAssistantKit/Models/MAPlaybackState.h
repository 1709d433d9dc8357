// A player's (or a queue's) state text reduced to four values. It has no JSON form of its own.
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {

enum class MAPlaybackState { idle, paused, playing, unknown };

// Exactly "idle", "paused" or "playing" give those states; any other text, and none, unknown.
MAPlaybackState playbackStateFrom(const std::optional<QString>& text);

} // namespace MusicAssistantKit
