// Whether the time display counts up (elapsed) or down (remaining). The raw values are the
// persisted form, and the JSON form is the raw value alone.
#pragma once

#include "SkinKit/RawValue.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace SkinKit {

enum class TimeMode { elapsed, remaining };

// "elapsed" or "remaining".
QString rawValue(TimeMode mode);
template <>
std::optional<TimeMode> fromRawValue<TimeMode>(QStringView raw);

QJsonValue toJson(TimeMode mode);
// Only a JSON string holding one of the raw values decodes.
std::optional<TimeMode> timeModeFromJson(const QJsonValue& json);

} // namespace SkinKit
