// The user a Music Assistant token belongs to, as the "auth" command answers it.
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAUser {
    QString userID;
    QString username;
    QString role;
    std::optional<QString> displayName;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAUser fromJSON(const MAJSON& json, const MADecodePath& path);

    friend bool operator==(const MAUser&, const MAUser&) = default;
};

size_t qHash(const MAUser& value, size_t seed = 0);

} // namespace MusicAssistantKit
