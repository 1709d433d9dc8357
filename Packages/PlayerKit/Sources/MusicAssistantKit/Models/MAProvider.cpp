/*
 * Reads and hashes one provider entry; there is no write method. type, domain, name and
 * instance_id are required and read in that order, so a missing type is reported ahead of a
 * missing domain. The remaining four fields are optional.
 */
#include "MusicAssistantKit/Models/MAProvider.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAProvider MAProvider::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAProvider record;
    record.type = reader.required<QString>(u"type");
    record.domain = reader.required<QString>(u"domain");
    record.name = reader.required<QString>(u"name");
    record.instanceID = reader.required<QString>(u"instance_id");
    record.supportedFeatures = reader.optional<QList<QString>>(u"supported_features");
    record.available = reader.optional<bool>(u"available");
    record.isStreamingProvider = reader.optional<bool>(u"is_streaming_provider");
    record.lookupKey = reader.optional<QString>(u"lookup_key");
    return record;
}

size_t qHash(const MAProvider& value, size_t seed)
{
    // Hashes all eight fields that operator== compares, in declaration order.
    return Support::hashFields(seed,
                               value.type, value.domain, value.name, value.instanceID,
                               value.supportedFeatures, value.available, value.isStreamingProvider,
                               value.lookupKey);
}

} // namespace MusicAssistantKit
