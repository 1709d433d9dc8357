/*
 * Reads, writes and hashes one output protocol of a player: a required id and five optional
 * fields, kept in the same order by the reader, the writer and the hash.
 */
#include "MusicAssistantKit/Models/MAOutputProtocol.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAOutputProtocol MAOutputProtocol::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAOutputProtocol record;
    // output_protocol_id is the only required key; without it the record fails and no other field
    // is read.
    record.outputProtocolID = reader.required<QString>(u"output_protocol_id");
    record.name = reader.optional<QString>(u"name");
    record.protocolDomain = reader.optional<QString>(u"protocol_domain");
    // is_native and available must be booleans, and priority must be an integral number within
    // qint64; a string or a fractional value throws.
    record.isNative = reader.optional<bool>(u"is_native");
    record.available = reader.optional<bool>(u"available");
    record.priority = reader.optional<qint64>(u"priority");
    return record;
}

void MAOutputProtocol::write(QString& out) const
{
    MAObjectWriter writer(out);
    // The id is always written; the optional fields go through optionalField in the order they are
    // read.
    writer.field(u"output_protocol_id", outputProtocolID);
    writer.optionalField(u"name", name);
    writer.optionalField(u"protocol_domain", protocolDomain);
    writer.optionalField(u"is_native", isNative);
    writer.optionalField(u"available", available);
    writer.optionalField(u"priority", priority);
    writer.finish();
}

size_t qHash(const MAOutputProtocol& value, size_t seed)
{
    // Hashes all six fields, matching the defaulted operator==.
    return Support::hashFields(seed,
                               value.outputProtocolID, value.name, value.protocolDomain,
                               value.isNative, value.available, value.priority);
}

} // namespace MusicAssistantKit
