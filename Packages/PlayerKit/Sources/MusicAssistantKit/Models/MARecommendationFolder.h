// One recommendation folder of the Music Assistant server, without its items. Read leniently:
// only "item_id" (or a value that is no object) can make it fail; every other field that is
// missing, null or of another type takes its default instead.
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MARecommendationFolder {
    MARecommendationFolder(QString itemID, QString provider, QString name, bool enabledByDefault,
                           bool supportsProviderFilter);

    QString itemID;
    QString provider;
    QString name;
    std::optional<QString> subtitle;
    std::optional<QString> icon;
    std::optional<QString> type;
    bool enabledByDefault;
    bool supportsProviderFilter;
    std::optional<QString> uri;

    // Throws MADecodeError for "item_id" only. Defaults: provider "recommendations", name the
    // item id, enabled by default, no provider filter.
    static MARecommendationFolder fromJSON(const MAJSON& json, const MADecodePath& path);

    friend bool operator==(const MARecommendationFolder&, const MARecommendationFolder&) = default;
};

size_t qHash(const MARecommendationFolder& value, size_t seed = 0);

} // namespace MusicAssistantKit
