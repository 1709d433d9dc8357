// A reference to one image of a media item, as the Music Assistant server gives it in "image" and
// "images". Every field is optional, so an empty object reads as an image with nothing set.
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAMediaItemImage {
    std::optional<QString> type;
    std::optional<QString> path;
    std::optional<QString> provider;
    std::optional<bool> remotelyAccessible;
    std::optional<QString> proxyID;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAMediaItemImage fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAMediaItemImage&, const MAMediaItemImage&) = default;
};

size_t qHash(const MAMediaItemImage& value, size_t seed = 0);

} // namespace MusicAssistantKit
