// The answer of the "auth" command: whether the token was accepted, and for whom.
#pragma once

#include "MusicAssistantKit/Models/MAUser.h"

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAAuthResult {
    bool authenticated;
    std::optional<MAUser> user;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAAuthResult fromJSON(const MAJSON& json, const MADecodePath& path);

    friend bool operator==(const MAAuthResult&, const MAAuthResult&) = default;
};

size_t qHash(const MAAuthResult& value, size_t seed = 0);

} // namespace MusicAssistantKit
