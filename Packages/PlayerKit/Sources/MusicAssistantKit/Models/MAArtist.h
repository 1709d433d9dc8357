// A library artist of the Music Assistant server: the ten common item fields and nothing else.
#pragma once

#include "MusicAssistantKit/Models/MAMediaItem.h"

#include <QString>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAArtist : MAMediaItem {
    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAArtist fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAArtist&, const MAArtist&) = default;
};

size_t qHash(const MAArtist& value, size_t seed = 0);

} // namespace MusicAssistantKit
