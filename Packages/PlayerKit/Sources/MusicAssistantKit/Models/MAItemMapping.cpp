/*
 * Reads, writes and hashes an item mapping. The reader, the writer and the hash visit the same ten
 * keys in the same order: three required strings and seven optional values.
 */
#include "MusicAssistantKit/Models/MAItemMapping.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAItemMapping MAItemMapping::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAItemMapping record;
    // item_id, name and uri are required, and provider is read between them. So an object with a
    // bad provider and no name fails on provider first.
    record.itemID = reader.required<QString>(u"item_id");
    record.provider = reader.optional<QString>(u"provider");
    record.name = reader.required<QString>(u"name");
    record.uri = reader.required<QString>(u"uri");
    record.mediaType = reader.optional<QString>(u"media_type");
    record.sortName = reader.optional<QString>(u"sort_name");
    record.version = reader.optional<QString>(u"version");
    record.available = reader.optional<bool>(u"available");
    // image is decoded by MAMediaItemImage::fromJSON through the generic MAValueReader, which any
    // record type with a static fromJSON uses.
    record.image = reader.optional<MAMediaItemImage>(u"image");
    record.year = reader.optional<qint64>(u"year");
    return record;
}

void MAItemMapping::write(QString& out) const
{
    MAObjectWriter writer(out);
    // Required fields go through field and optional ones through optionalField, in the order
    // fromJSON reads them.
    writer.field(u"item_id", itemID);
    writer.optionalField(u"provider", provider);
    writer.field(u"name", name);
    writer.field(u"uri", uri);
    writer.optionalField(u"media_type", mediaType);
    writer.optionalField(u"sort_name", sortName);
    writer.optionalField(u"version", version);
    writer.optionalField(u"available", available);
    writer.optionalField(u"image", image);
    writer.optionalField(u"year", year);
    writer.finish();
}

size_t qHash(const MAItemMapping& value, size_t seed)
{
    // The hash covers all ten fields, the same ones the defaulted operator== compares, so equal
    // mappings hash equal.
    return Support::hashFields(seed,
                               value.itemID, value.provider, value.name, value.uri, value.mediaType,
                               value.sortName, value.version, value.available, value.image,
                               value.year);
}

} // namespace MusicAssistantKit
