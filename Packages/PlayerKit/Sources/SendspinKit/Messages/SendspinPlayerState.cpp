/*
 * Holds the player's volume, mute and buffer figures and converts them to and from a JSON object;
 * the short constructor clamps volume, while the memberwise one and fromJSON take every value as
 * given.
 */
#include "SendspinKit/Messages/SendspinPlayerState.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "SendspinKit/Messages/SendspinJSONValues.h"

#include <algorithm>

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

// Only volume is clamped: 130 becomes 100 and -5 becomes 0; lead time and buffer pass through,
// static delay is 0 and the command list empty.
SendspinPlayerState::SendspinPlayerState(qint64 volume, bool muted, qint64 requiredLeadTimeMs,
                                         qint64 minBufferMs)
    : SendspinPlayerState(std::clamp<qint64>(volume, 0, 100), muted, 0, requiredLeadTimeMs,
                          minBufferMs, {})
{
}

SendspinPlayerState::SendspinPlayerState(qint64 volume, bool muted, qint64 staticDelayMs,
                                         qint64 requiredLeadTimeMs, qint64 minBufferMs,
                                         QStringList supportedCommands)
    : volume(volume), muted(muted), staticDelayMs(staticDelayMs),
      requiredLeadTimeMs(requiredLeadTimeMs), minBufferMs(minBufferMs),
      supportedCommands(std::move(supportedCommands))
{
}

// Every member is always written, an empty supported_commands as an empty array.
MAJSON SendspinPlayerState::toJSON() const
{
    return MAJSON(MAJSON::Object{
        {u"volume"_s, volume},
        {u"muted"_s, muted},
        {u"static_delay_ms"_s, staticDelayMs},
        {u"required_lead_time_ms"_s, requiredLeadTimeMs},
        {u"min_buffer_ms"_s, minBufferMs},
        {u"supported_commands"_s, SendspinJSONValues::strings(supportedCommands)},
    });
}

SendspinPlayerState SendspinPlayerState::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    SendspinPlayerState record;
    // All six members are required; a volume of 130 read here stays 130, since nothing is clamped
    // on decode.
    record.volume = reader.required<qint64>(u"volume");
    record.muted = reader.required<bool>(u"muted");
    record.staticDelayMs = reader.required<qint64>(u"static_delay_ms");
    record.requiredLeadTimeMs = reader.required<qint64>(u"required_lead_time_ms");
    record.minBufferMs = reader.required<qint64>(u"min_buffer_ms");
    record.supportedCommands = reader.required<QStringList>(u"supported_commands");
    return record;
}

} // namespace SendspinKit
