// Whether the program may read the name of the Wi-Fi network it is on. On this platform the
// adapter always grants it; the cases stay so that the rules read the same everywhere.
#pragma once

#include <QHashFunctions>

namespace MusicAssistantKit {

enum class WiFiAuthorization {
    notDetermined, // the user has not been asked
    denied,
    restricted,
    authorized,
};

inline size_t qHash(WiFiAuthorization authorization, size_t seed = 0)
{
    return ::qHash(int(authorization), seed);
}

} // namespace MusicAssistantKit
