/*
 * Builds a recommendation folder from server JSON, filling defaults for whatever is missing, and
 * hashes it. The struct has no default constructor. So fromJSON first reads the required item id
 * and passes it, with the four defaulted values, to the constructor; only then does it fill the
 * four optional strings.
 */
#include "MusicAssistantKit/Models/MARecommendationFolder.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

// Arguments are taken by value and moved into the fields.
MARecommendationFolder::MARecommendationFolder(QString itemID, QString provider, QString name,
                                               bool enabledByDefault, bool supportsProviderFilter)
    : itemID(std::move(itemID))
    , provider(std::move(provider))
    , name(std::move(name))
    , enabledByDefault(enabledByDefault)
    , supportsProviderFilter(supportsProviderFilter)
{
}

MARecommendationFolder MARecommendationFolder::fromJSON(const MAJSON& json,
                                                        const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    // Kept in a local because it serves twice, as the id and as the fallback name. For example,
    // {"item_id": "x", "name": 5} gets the name "x".
    const QString itemID = reader.required<QString>(u"item_id");
    MARecommendationFolder folder(
        itemID, reader.lenientString(u"provider").value_or(QStringLiteral("recommendations")),
        reader.lenientString(u"name").value_or(itemID),
        reader.lenientBoolean(u"enabled_by_default").value_or(true),
        reader.lenientBoolean(u"supports_provider_filter").value_or(false));
    folder.subtitle = reader.lenientString(u"subtitle");
    folder.icon = reader.lenientString(u"icon");
    folder.type = reader.lenientString(u"type");
    folder.uri = reader.lenientString(u"uri");
    return folder;
}

size_t qHash(const MARecommendationFolder& value, size_t seed)
{
    return Support::hashFields(seed, value.itemID, value.provider, value.name, value.subtitle,
                               value.icon, value.type, value.enabledByDefault,
                               value.supportsProviderFilter, value.uri);
}

} // namespace MusicAssistantKit
