/*
 * Converts one player command to and from JSON: the command string always, plus whichever of
 * volume, mute and static_delay_ms are set.
 */
#include "SendspinKit/Messages/SendspinPlayerCommand.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinPlayerCommand::toJSON() const
{
    // Value members are added only when present, so a mute command carries no volume member.
    MAJSON::Object members{{u"command"_s, command.rawValue()}};
    if (volume)
        members.append({u"volume"_s, *volume});
    if (mute)
        members.append({u"mute"_s, *mute});
    if (staticDelayMs)
        members.append({u"static_delay_ms"_s, *staticDelayMs});
    return MAJSON(std::move(members));
}

SendspinPlayerCommand SendspinPlayerCommand::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    SendspinPlayerCommand record;
    // An unknown command string does not fail but is kept as other; the values are read regardless
    // of the command, so a volume command may still carry mute.
    record.command = SendspinCommandKind::fromRawValue(reader.required<QString>(u"command"));
    record.volume = reader.optional<qint64>(u"volume");
    record.mute = reader.optional<bool>(u"mute");
    record.staticDelayMs = reader.optional<qint64>(u"static_delay_ms");
    return record;
}

} // namespace SendspinKit
