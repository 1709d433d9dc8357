// What a Music Assistant server says about itself: the first frame of every WebSocket connection
// and the body of its "/info" reply. Schema numbers are checked by the protocol client; the URLs
// stay text.
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAServerInfo {
    QString serverID;
    std::optional<QString> serverVersion;
    qint64 schemaVersion;
    qint64 minSupportedSchemaVersion;
    std::optional<QString> baseURL;
    std::optional<bool> homeassistantAddon;
    std::optional<bool> onboardDone;
    std::optional<QString> name;
    std::optional<QString> status;
    std::optional<QString> internalURL;
    std::optional<QString> externalURL;
    std::optional<bool> hasRemoteAccess;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAServerInfo fromJSON(const MAJSON& json, const MADecodePath& path);

    friend bool operator==(const MAServerInfo&, const MAServerInfo&) = default;
};

size_t qHash(const MAServerInfo& value, size_t seed = 0);

} // namespace MusicAssistantKit
