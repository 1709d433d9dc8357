// The published state of a Music Assistant client connection. Equal by case and payload.
#pragma once

#include "MusicAssistantKit/Client/MusicAssistantError.h"

#include <QString>

#include <optional>

namespace MusicAssistantKit {

struct ConnectionState {
    enum class Kind { disconnected, connecting, authenticating, connected, reconnecting, failed };

    Kind kind = Kind::disconnected;
    qint64 attempt = 0;                       // reconnecting, counted from 1
    std::optional<MusicAssistantError> error; // failed

    static ConnectionState disconnected() { return {Kind::disconnected, 0, std::nullopt}; }
    static ConnectionState connecting() { return {Kind::connecting, 0, std::nullopt}; }
    static ConnectionState authenticating() { return {Kind::authenticating, 0, std::nullopt}; }
    static ConnectionState connected() { return {Kind::connected, 0, std::nullopt}; }
    static ConnectionState reconnecting(qint64 attempt) { return {Kind::reconnecting, attempt, std::nullopt}; }
    static ConnectionState failed(MusicAssistantError error) { return {Kind::failed, 0, std::move(error)}; }

    // For the log: "connected", "reconnecting(attempt: 2)", "failed(tokenRejected)".
    QString text() const;

    friend bool operator==(const ConnectionState&, const ConnectionState&) = default;
};

size_t qHash(const ConnectionState& state, size_t seed = 0);

} // namespace MusicAssistantKit
