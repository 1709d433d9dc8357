// One provider of the Music Assistant server, as the "providers" command lists them.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAProvider {
    QString type;
    QString domain;
    QString name;
    QString instanceID;
    std::optional<QList<QString>> supportedFeatures;
    std::optional<bool> available;
    std::optional<bool> isStreamingProvider;
    std::optional<QString> lookupKey;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAProvider fromJSON(const MAJSON& json, const MADecodePath& path);

    friend bool operator==(const MAProvider&, const MAProvider&) = default;
};

size_t qHash(const MAProvider& value, size_t seed = 0);

} // namespace MusicAssistantKit
