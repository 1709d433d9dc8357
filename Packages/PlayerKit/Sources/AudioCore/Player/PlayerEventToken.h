// The handle of one event observer of the player; equal and hashed by its random id.
#pragma once

#include <QUuid>

namespace AudioCore {

struct PlayerEventToken {
    QUuid id;

    static PlayerEventToken make() { return {QUuid::createUuid()}; }
    bool operator==(const PlayerEventToken&) const = default;
};

inline size_t qHash(const PlayerEventToken& token, size_t seed = 0)
{
    return qHash(token.id, seed);
}

} // namespace AudioCore
