/*
 * Reads, writes and hashes the ten fields shared by the library item records. Subclasses call
 * readItemFields with their own reader, and call writeItemFields before adding their own keys and
 * closing the writer. In the records shown, the common keys therefore come first.
 */
#include "MusicAssistantKit/Models/MAMediaItem.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

void MAMediaItem::readItemFields(const MAObjectReader& reader)
{
    // Three fields are required: item_id, name and uri. A failure here ends the subclass's
    // fromJSON before any of its own fields are read.
    itemID = reader.required<QString>(u"item_id");
    provider = reader.optional<QString>(u"provider");
    name = reader.required<QString>(u"name");
    uri = reader.required<QString>(u"uri");
    mediaType = reader.optional<QString>(u"media_type");
    sortName = reader.optional<QString>(u"sort_name");
    // provider_mappings and metadata are records of their own, read through their fromJSON by the
    // list and record readers.
    providerMappings = reader.optional<QList<MAProviderMapping>>(u"provider_mappings");
    metadata = reader.optional<MAMetadata>(u"metadata");
    favorite = reader.optional<bool>(u"favorite");
    available = reader.optional<bool>(u"available");
}

// Writes keys without calling finish; the caller owns the writer and closes the object after
// adding its own fields.
void MAMediaItem::writeItemFields(MAObjectWriter& writer) const
{
    writer.field(u"item_id", itemID);
    writer.optionalField(u"provider", provider);
    writer.field(u"name", name);
    writer.field(u"uri", uri);
    writer.optionalField(u"media_type", mediaType);
    writer.optionalField(u"sort_name", sortName);
    writer.optionalField(u"provider_mappings", providerMappings);
    writer.optionalField(u"metadata", metadata);
    writer.optionalField(u"favorite", favorite);
    writer.optionalField(u"available", available);
}

size_t qHash(const MAMediaItem& value, size_t seed)
{
    // Hashes the ten fields in declaration order; subclasses fold this result into their own hash.
    return Support::hashFields(seed, value.itemID, value.provider, value.name, value.uri,
                               value.mediaType, value.sortName, value.providerMappings,
                               value.metadata, value.favorite, value.available);
}

} // namespace MusicAssistantKit
