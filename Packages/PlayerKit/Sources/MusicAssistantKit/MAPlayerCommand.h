// The transport commands of "players/cmd/<raw value>".
#pragma once

#include "MusicAssistantKit/MARawValues.h"

namespace MusicAssistantKit {

enum class MAPlayerCommand { play, pause, stop, next, previous, playPause };

QString rawValue(MAPlayerCommand command);
template <>
std::optional<MAPlayerCommand> fromRawValue<MAPlayerCommand>(QStringView text);

} // namespace MusicAssistantKit
