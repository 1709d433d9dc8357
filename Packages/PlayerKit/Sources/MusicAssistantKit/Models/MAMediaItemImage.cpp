/*
 * Reads, writes and hashes one image reference. All five keys are optional and are visited in the
 * same order by the reader, the writer and the hash.
 */
#include "MusicAssistantKit/Models/MAMediaItemImage.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAMediaItemImage MAMediaItemImage::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAMediaItemImage record;
    record.type = reader.optional<QString>(u"type");
    record.path = reader.optional<QString>(u"path");
    record.provider = reader.optional<QString>(u"provider");
    // remotely_accessible must be a JSON boolean; a number such as 1 is a type mismatch, not true.
    record.remotelyAccessible = reader.optional<bool>(u"remotely_accessible");
    record.proxyID = reader.optional<QString>(u"proxy_id");
    return record;
}

void MAMediaItemImage::write(QString& out) const
{
    MAObjectWriter writer(out);
    writer.optionalField(u"type", type);
    writer.optionalField(u"path", path);
    writer.optionalField(u"provider", provider);
    writer.optionalField(u"remotely_accessible", remotelyAccessible);
    writer.optionalField(u"proxy_id", proxyID);
    writer.finish();
}

size_t qHash(const MAMediaItemImage& value, size_t seed)
{
    // All five fields feed the hash, matching the defaulted operator==.
    return Support::hashFields(seed,
                               value.type, value.path, value.provider, value.remotelyAccessible,
                               value.proxyID);
}

} // namespace MusicAssistantKit
