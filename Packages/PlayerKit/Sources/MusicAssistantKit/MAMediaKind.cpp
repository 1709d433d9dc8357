/*
 * Maps each media kind to its wire text and back through one table shared by rawValue and
 * fromRawValue; text that matches no entry exactly gives std::nullopt.
 */
#include "MusicAssistantKit/MAMediaKind.h"

namespace MusicAssistantKit {

namespace {

constexpr MARawValueTable<MAMediaKind, 5> table{{{
    {MAMediaKind::artist, u"artist"},
    {MAMediaKind::album, u"album"},
    {MAMediaKind::track, u"track"},
    {MAMediaKind::playlist, u"playlist"},
    {MAMediaKind::radio, u"radio"},
}}};

} // namespace

QString rawValue(MAMediaKind kind)
{
    return table.rawValue(kind);
}

template <>
std::optional<MAMediaKind> fromRawValue<MAMediaKind>(QStringView text)
{
    return table.fromRawValue(text);
}

} // namespace MusicAssistantKit
