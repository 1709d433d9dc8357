// One item of a recommendation folder, of whatever kind it is. Reading never fails: an object
// whose "media_type" names a kind and that reads as that record is that record; anything else
// that reads as an item mapping is a mapping; the rest is unknown.
#pragma once

#include "MusicAssistantKit/Models/MAAlbum.h"
#include "MusicAssistantKit/Models/MAArtist.h"
#include "MusicAssistantKit/Models/MAItemMapping.h"
#include "MusicAssistantKit/Models/MAPlaylist.h"
#include "MusicAssistantKit/Models/MATrack.h"

#include <variant>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MARecommendationItem {
    struct Unknown {
        friend bool operator==(const Unknown&, const Unknown&) = default;
    };

    std::variant<MAArtist, MAAlbum, MATrack, MAPlaylist, MAItemMapping, Unknown> value = Unknown{};

    // Never throws.
    static MARecommendationItem fromJSON(const MAJSON& json, const MADecodePath& path);

    friend bool operator==(const MARecommendationItem&, const MARecommendationItem&) = default;
};

size_t qHash(const MARecommendationItem& value, size_t seed = 0);

} // namespace MusicAssistantKit
