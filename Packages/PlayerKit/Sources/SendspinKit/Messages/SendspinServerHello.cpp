/*
 * Converts the server/hello payload to and from MAJSON. toJSON writes the four fixed members and
 * adds connection_reason only when it is set. fromJSON reads them back through an MAObjectReader
 * that reports failures against the given decode path.
 */
#include "SendspinKit/Messages/SendspinServerHello.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "SendspinKit/Messages/SendspinJSONValues.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinServerHello::toJSON() const
{
    MAJSON::Object members{
        {u"server_id"_s, serverID},
        {u"name"_s, name},
        {u"version"_s, version},
        {u"active_roles"_s, SendspinJSONValues::strings(activeRoles)},
    };
    // An absent reason writes no key at all, so fromJSON's optional read gives nullopt again and
    // the round trip compares equal.
    if (connectionReason)
        members.append({u"connection_reason"_s, *connectionReason});
    return MAJSON(std::move(members));
}

SendspinServerHello SendspinServerHello::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    SendspinServerHello record;
    record.serverID = reader.required<QString>(u"server_id");
    record.name = reader.required<QString>(u"name");
    record.version = reader.required<qint64>(u"version");
    record.activeRoles = reader.required<QStringList>(u"active_roles");
    record.connectionReason = reader.optional<QString>(u"connection_reason");
    return record;
}

} // namespace SendspinKit
