// Raw values and JSON form of TimeMode.
#include "SkinKit/Display/TimeMode.h"

namespace SkinKit {

QString rawValue(TimeMode mode)
{
    switch (mode) {
    case TimeMode::elapsed: return QStringLiteral("elapsed");
    case TimeMode::remaining: return QStringLiteral("remaining");
    }
    // Reached only when mode holds a value that is neither enumerator, and it then returns the
    // empty text.
    return {};
}

QJsonValue toJson(TimeMode mode)
{
    // The QString becomes a JSON string value holding the raw text.
    return rawValue(mode);
}

std::optional<TimeMode> timeModeFromJson(const QJsonValue& json)
{
    if (!json.isString())
        return std::nullopt;
    return Support::fromRawValue<TimeMode>(json.toString());
}

} // namespace SkinKit

namespace Support {

template <>
std::optional<SkinKit::TimeMode> fromRawValue<SkinKit::TimeMode>(QStringView raw)
{
    // The comparisons are exact and case-sensitive, so "Elapsed" decodes to nothing.
    if (raw == u"elapsed")
        return SkinKit::TimeMode::elapsed;
    if (raw == u"remaining")
        return SkinKit::TimeMode::remaining;
    return std::nullopt;
}

} // namespace Support
