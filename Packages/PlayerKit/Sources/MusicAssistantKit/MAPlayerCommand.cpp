/*
 * Gives each transport command its wire text, which MARequest::playerCommand appends to
 * "players/cmd/". fromRawValue accepts only an exact entry text and otherwise gives std::nullopt.
 */
#include "MusicAssistantKit/MAPlayerCommand.h"

namespace MusicAssistantKit {

namespace {

// Enum names and wire texts differ only for playPause, which is sent as play_pause.
constexpr MARawValueTable<MAPlayerCommand, 6> table{{{
    {MAPlayerCommand::play, u"play"},
    {MAPlayerCommand::pause, u"pause"},
    {MAPlayerCommand::stop, u"stop"},
    {MAPlayerCommand::next, u"next"},
    {MAPlayerCommand::previous, u"previous"},
    {MAPlayerCommand::playPause, u"play_pause"},
}}};

} // namespace

QString rawValue(MAPlayerCommand command)
{
    return table.rawValue(command);
}

template <>
std::optional<MAPlayerCommand> fromRawValue<MAPlayerCommand>(QStringView text)
{
    return table.fromRawValue(text);
}

} // namespace MusicAssistantKit
