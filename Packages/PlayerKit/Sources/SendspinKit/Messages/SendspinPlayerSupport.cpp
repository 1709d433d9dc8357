/*
 * Converts the player role's capabilities to and from JSON: a format list, a buffer capacity and a
 * command list.
 */
#include "SendspinKit/Messages/SendspinPlayerSupport.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "SendspinKit/Messages/SendspinJSONValues.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinPlayerSupport::toJSON() const
{
    // Formats are written as an array of format objects in list order.
    return MAJSON(MAJSON::Object{
        {u"supported_formats"_s, SendspinJSONValues::records(supportedFormats)},
        {u"buffer_capacity"_s, bufferCapacity},
        {u"supported_commands"_s, SendspinJSONValues::strings(supportedCommands)},
    });
}

SendspinPlayerSupport SendspinPlayerSupport::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    SendspinPlayerSupport record;
    // The formats are read as a list of audio format records; no minimum count is enforced here.
    record.supportedFormats = reader.required<QList<SendspinAudioFormat>>(u"supported_formats");
    record.bufferCapacity = reader.required<qint64>(u"buffer_capacity");
    record.supportedCommands = reader.required<QStringList>(u"supported_commands");
    return record;
}

} // namespace SendspinKit
