/*
 * Reads and writes radio station records and reads whole station lists. fromJSON requires item_id,
 * name and uri and takes the other fields leniently. lenientList calls it for each element and
 * drops those that throw, and write emits the keys fromJSON reads.
 */
#include "MusicAssistantKit/Backend/MARadio.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MARadio MARadio::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MARadio record;
    const MAJSON* itemID = reader.find(u"item_id");
    if (!itemID)
        throw MADecodeError::missingKey(u"item_id", path);
    // item_id may be a string, kept as is, or an integer written in decimal (42 becomes "42").
    // Anything else is a wrong-value error at the "item_id" path.
    if (const QString* text = itemID->stringData()) {
        record.itemID = *text;
    } else if (const std::optional<qint64> number = itemID->intValue()) {
        record.itemID = QString::number(*number);
    } else {
        throwWrongValue(*itemID, MADecodePath(path, u"item_id"));
    }
    record.provider = reader.lenientString(u"provider");
    record.name = reader.required<QString>(u"name");
    record.uri = reader.required<QString>(u"uri");
    // Metadata that fails to decode leaves the field empty rather than failing the station.
    try {
        record.metadata = reader.optional<MAMetadata>(u"metadata");
    } catch (const MADecodeError&) {
        record.metadata.reset();
    }
    record.favorite = reader.lenientBoolean(u"favorite");
    return record;
}

void MARadio::write(QString& out) const
{
    MAObjectWriter writer(out);
    writer.field(u"item_id", itemID);
    writer.optionalField(u"provider", provider);
    writer.field(u"name", name);
    writer.field(u"uri", uri);
    writer.optionalField(u"metadata", metadata);
    writer.optionalField(u"favorite", favorite);
    writer.finish();
}

QList<MARadio> MARadio::lenientList(const MAJSON& reply)
{
    QList<MARadio> stations;
    // A reply that is not an array gives an empty list.
    const MAJSON::Array* elements = reply.arrayData();
    if (!elements)
        return stations;
    stations.reserve(elements->size());
    const MADecodePath root;
    for (qsizetype index = 0; index < elements->size(); ++index) {
        try {
            stations.append(fromJSON(elements->at(index), MADecodePath(root, index)));
        } catch (const MADecodeError&) {
        }
    }
    return stations;
}

// Covers all six fields, matching the defaulted operator==.
size_t qHash(const MARadio& value, size_t seed)
{
    return Support::hashFields(seed, value.itemID, value.provider, value.name, value.uri, value.metadata,
                               value.favorite);
}

} // namespace MusicAssistantKit
