// How "player_queues/play_media" puts media into a queue.
#pragma once

#include "MusicAssistantKit/MARawValues.h"

namespace MusicAssistantKit {

enum class MAQueueOption { play, replace, next, add, replaceNext };

QString rawValue(MAQueueOption option);
template <>
std::optional<MAQueueOption> fromRawValue<MAQueueOption>(QStringView text);

} // namespace MusicAssistantKit
