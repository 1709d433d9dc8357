// One protocol through which a player can be reached. The domain "sendspin" marks a Sendspin
// client's output, whose id is the client id. Built in code from its six fields in order:
//     MAOutputProtocol{id, name, domain, isNative, available, priority}
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAOutputProtocol {
    QString outputProtocolID;
    std::optional<QString> name;
    std::optional<QString> protocolDomain;
    std::optional<bool> isNative;
    std::optional<bool> available;
    std::optional<qint64> priority;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAOutputProtocol fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAOutputProtocol&, const MAOutputProtocol&) = default;
};

size_t qHash(const MAOutputProtocol& value, size_t seed = 0);

} // namespace MusicAssistantKit
