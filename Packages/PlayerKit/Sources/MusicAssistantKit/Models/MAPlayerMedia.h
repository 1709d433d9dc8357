// What a player of the Music Assistant server is playing. Every field is optional.
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAPlayerMedia {
    std::optional<QString> uri;
    std::optional<QString> mediaType;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> imageURL;
    std::optional<double> duration;
    std::optional<double> elapsedTime;
    std::optional<double> elapsedTimeLastUpdated;
    std::optional<QString> queueItemID;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAPlayerMedia fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAPlayerMedia&, const MAPlayerMedia&) = default;
};

size_t qHash(const MAPlayerMedia& value, size_t seed = 0);

} // namespace MusicAssistantKit
