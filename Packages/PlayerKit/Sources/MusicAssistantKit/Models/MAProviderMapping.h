// One provider's copy of a media item: its id there, the provider and the source's format.
#pragma once

#include "MusicAssistantKit/Models/MAAudioFormat.h"

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAProviderMapping {
    QString itemID;
    std::optional<QString> providerDomain;
    std::optional<QString> providerInstance;
    std::optional<bool> available;
    std::optional<bool> inLibrary;
    std::optional<MAAudioFormat> audioFormat;
    std::optional<QString> url;
    std::optional<QString> details;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAProviderMapping fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAProviderMapping&, const MAProviderMapping&) = default;
};

size_t qHash(const MAProviderMapping& value, size_t seed = 0);

} // namespace MusicAssistantKit
