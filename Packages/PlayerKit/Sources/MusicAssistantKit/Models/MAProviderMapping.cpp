/*
 * Reads, writes and hashes one provider's mapping of a media item. item_id is the only required
 * key. The optional audio_format is handed to MAAudioFormat's own reading, writing and hashing;
 * the other six optional fields are plain strings and flags. All three functions walk the fields
 * in the same order.
 */
#include "MusicAssistantKit/Models/MAProviderMapping.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAProviderMapping MAProviderMapping::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAProviderMapping record;
    record.itemID = reader.required<QString>(u"item_id");
    record.providerDomain = reader.optional<QString>(u"provider_domain");
    record.providerInstance = reader.optional<QString>(u"provider_instance");
    record.available = reader.optional<bool>(u"available");
    record.inLibrary = reader.optional<bool>(u"in_library");
    record.audioFormat = reader.optional<MAAudioFormat>(u"audio_format");
    record.url = reader.optional<QString>(u"url");
    record.details = reader.optional<QString>(u"details");
    return record;
}

void MAProviderMapping::write(QString& out) const
{
    MAObjectWriter writer(out);
    // item_id goes out through field because the struct always holds a value for it, unlike the
    // optional members below.
    writer.field(u"item_id", itemID);
    writer.optionalField(u"provider_domain", providerDomain);
    writer.optionalField(u"provider_instance", providerInstance);
    writer.optionalField(u"available", available);
    writer.optionalField(u"in_library", inLibrary);
    writer.optionalField(u"audio_format", audioFormat);
    writer.optionalField(u"url", url);
    writer.optionalField(u"details", details);
    writer.finish();
}

size_t qHash(const MAProviderMapping& value, size_t seed)
{
    // Covers every field, so mappings that compare equal hash alike.
    return Support::hashFields(seed,
                               value.itemID, value.providerDomain, value.providerInstance,
                               value.available, value.inLibrary, value.audioFormat, value.url,
                               value.details);
}

} // namespace MusicAssistantKit
