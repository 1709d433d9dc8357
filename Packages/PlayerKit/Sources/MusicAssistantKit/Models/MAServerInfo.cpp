/*
 * Reads and hashes the server's self-description; there is no write method. server_id,
 * schema_version and min_supported_schema_version are required, the other nine fields are
 * optional, and all are read in declaration order.
 */
#include "MusicAssistantKit/Models/MAServerInfo.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAServerInfo MAServerInfo::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAServerInfo record;
    // Read first, so a missing server_id is reported before any schema version problem.
    record.serverID = reader.required<QString>(u"server_id");
    record.serverVersion = reader.optional<QString>(u"server_version");
    // Both schema numbers are required qint64 values; a reply lacking either fails the whole read,
    // whatever else it carries.
    record.schemaVersion = reader.required<qint64>(u"schema_version");
    record.minSupportedSchemaVersion = reader.required<qint64>(u"min_supported_schema_version");
    record.baseURL = reader.optional<QString>(u"base_url");
    record.homeassistantAddon = reader.optional<bool>(u"homeassistant_addon");
    record.onboardDone = reader.optional<bool>(u"onboard_done");
    record.name = reader.optional<QString>(u"name");
    record.status = reader.optional<QString>(u"status");
    record.internalURL = reader.optional<QString>(u"internal_url");
    record.externalURL = reader.optional<QString>(u"external_url");
    record.hasRemoteAccess = reader.optional<bool>(u"has_remote_access");
    return record;
}

size_t qHash(const MAServerInfo& value, size_t seed)
{
    // Covers all twelve fields that operator== compares.
    return Support::hashFields(seed,
                               value.serverID, value.serverVersion, value.schemaVersion,
                               value.minSupportedSchemaVersion, value.baseURL,
                               value.homeassistantAddon, value.onboardDone, value.name,
                               value.status, value.internalURL, value.externalURL,
                               value.hasRemoteAccess);
}

} // namespace MusicAssistantKit
