/*
 * Wraps the one local send time of a clock request in a JSON object and reads it back.
 */
#include "SendspinKit/Messages/SendspinClientTime.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinClientTime::toJSON() const
{
    return MAJSON(MAJSON::Object{{u"client_transmitted"_s, clientTransmitted}});
}

SendspinClientTime SendspinClientTime::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    // The required value builds the record directly.
    return {reader.required<qint64>(u"client_transmitted")};
}

} // namespace SendspinKit
