/*
 * Maps repeat modes to the texts MARequest::repeat sends as "repeat_mode", and back only on an
 * exact, case-sensitive match.
 */
#include "MusicAssistantKit/MARepeatMode.h"

namespace MusicAssistantKit {

namespace {

constexpr MARawValueTable<MARepeatMode, 3> table{{{
    {MARepeatMode::off, u"off"},
    {MARepeatMode::one, u"one"},
    {MARepeatMode::all, u"all"},
}}};

} // namespace

QString rawValue(MARepeatMode mode)
{
    return table.rawValue(mode);
}

template <>
std::optional<MARepeatMode> fromRawValue<MARepeatMode>(QStringView text)
{
    return table.fromRawValue(text);
}

} // namespace MusicAssistantKit
