// Whether the time display counts up (elapsed) or down (remaining). The raw values are the
// persisted form, and the JSON form is the raw value alone.
#pragma once

#include "Support/RawValue.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace SkinKit {

enum class TimeMode { elapsed, remaining };

// "elapsed" or "remaining".
QString rawValue(TimeMode mode);

QJsonValue toJson(TimeMode mode);
// Only a JSON string holding one of the raw values decodes.
std::optional<TimeMode> timeModeFromJson(const QJsonValue& json);

} // namespace SkinKit

namespace Support {

template <>
std::optional<SkinKit::TimeMode> fromRawValue<SkinKit::TimeMode>(QStringView raw);

} // namespace Support
