/*
 * Reads a recommendation item into one of six alternatives by trying typed readings in turn, and
 * hashes the result. readByMediaType picks one record type from a string media_type, and tryRead
 * turns that type's decode failure into nothing. fromJSON then falls back to an item mapping and
 * finally to Unknown.
 */
#include "MusicAssistantKit/Models/MARecommendationItem.h"

#include "MusicAssistantKit/MAJSON.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

namespace {

template <typename Record>
std::optional<MARecommendationItem> tryRead(const MAJSON& json, const MADecodePath& path)
{
    try {
        return MARecommendationItem{Record::fromJSON(json, path)};
    } catch (const MADecodeError&) {
        return std::nullopt;
    }
}

std::optional<MARecommendationItem> readByMediaType(const MAJSON& json, const MADecodePath& path)
{
    // media_type must be a string. If it is missing or of another kind, the caller goes straight
    // to the mapping attempt.
    const MAJSON* field = json.find(u"media_type");
    const QString* mediaType = field ? field->stringData() : nullptr;
    if (!mediaType)
        return std::nullopt;
    if (*mediaType == u"artist")
        return tryRead<MAArtist>(json, path);
    if (*mediaType == u"album")
        return tryRead<MAAlbum>(json, path);
    if (*mediaType == u"track")
        return tryRead<MATrack>(json, path);
    if (*mediaType == u"playlist")
        return tryRead<MAPlaylist>(json, path);
    // Any other string, such as "radio" or a differently cased "Track", also falls through to the
    // mapping.
    return std::nullopt;
}

} // namespace

MARecommendationItem MARecommendationItem::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    if (auto item = readByMediaType(json, path))
        return *item;
    if (auto mapping = tryRead<MAItemMapping>(json, path))
        return *mapping;
    return MARecommendationItem{Unknown{}};
}

size_t qHash(const MARecommendationItem& value, size_t seed)
{
    // The alternative's index is mixed in first, so each kind starts from its own seed. Unknown,
    // at index 5, hashes to that mixed seed alone.
    const size_t marked = Support::hashCombine(seed, value.value.index());
    return std::visit(
        [marked](const auto& payload) -> size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(payload)>,
                                         MARecommendationItem::Unknown>)
                return marked;
            else
                return qHash(payload, marked);
        },
        value.value);
}

} // namespace MusicAssistantKit
