// The repeat modes a player queue can be set to.
#pragma once

#include "MusicAssistantKit/MARawValues.h"

namespace MusicAssistantKit {

enum class MARepeatMode { off, one, all };

QString rawValue(MARepeatMode mode);
template <>
std::optional<MARepeatMode> fromRawValue<MARepeatMode>(QStringView text);

} // namespace MusicAssistantKit
