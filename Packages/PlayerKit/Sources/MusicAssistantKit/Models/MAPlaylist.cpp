/*
 * Reads, writes and hashes a library playlist as a media item plus four playlist-only fields. Each
 * step handles the inherited MAMediaItem part first, through readItemFields, writeItemFields or
 * the base's hash. It then appends owner, is_editable, is_dynamic and supported_mediatypes.
 */
#include "MusicAssistantKit/Models/MAPlaylist.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAPlaylist MAPlaylist::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAPlaylist record;
    // Base fields are read first, so a failure among them is reported before any playlist field is
    // looked at.
    record.readItemFields(reader);
    record.owner = reader.optional<QString>(u"owner");
    record.isEditable = reader.optional<bool>(u"is_editable");
    record.isDynamic = reader.optional<bool>(u"is_dynamic");
    record.supportedMediatypes = reader.optional<QList<QString>>(u"supported_mediatypes");
    return record;
}

void MAPlaylist::write(QString& out) const
{
    MAObjectWriter writer(out);
    writeItemFields(writer);
    writer.optionalField(u"owner", owner);
    writer.optionalField(u"is_editable", isEditable);
    writer.optionalField(u"is_dynamic", isDynamic);
    writer.optionalField(u"supported_mediatypes", supportedMediatypes);
    writer.finish();
}

size_t qHash(const MAPlaylist& value, size_t seed)
{
    return Support::hashFields(seed,
                               static_cast<const MAMediaItem&>(value), value.owner,
                               value.isEditable, value.isDynamic, value.supportedMediatypes);
}

} // namespace MusicAssistantKit
