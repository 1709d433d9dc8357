// Raw values and JSON form of TimeMode.
#include "SkinKit/Display/TimeMode.h"

namespace SkinKit {

QString rawValue(TimeMode mode)
{
    switch (mode) {
    case TimeMode::elapsed: return QStringLiteral("elapsed");
    case TimeMode::remaining: return QStringLiteral("remaining");
    }
    return {};
}

template <>
std::optional<TimeMode> fromRawValue<TimeMode>(QStringView raw)
{
    if (raw == u"elapsed")
        return TimeMode::elapsed;
    if (raw == u"remaining")
        return TimeMode::remaining;
    return std::nullopt;
}

QJsonValue toJson(TimeMode mode)
{
    return rawValue(mode);
}

std::optional<TimeMode> timeModeFromJson(const QJsonValue& json)
{
    if (!json.isString())
        return std::nullopt;
    return fromRawValue<TimeMode>(json.toString());
}

} // namespace SkinKit
