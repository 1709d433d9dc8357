// One thing received on the API socket: a message as text, or the peer's close with its code
// when known.
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {

struct MAWebSocketFrame {
    enum class Kind { text, closed };

    Kind kind = Kind::text;
    QString text;                    // text
    std::optional<qint64> closeCode; // closed

    static MAWebSocketFrame makeText(QString text) { return {Kind::text, std::move(text), {}}; }
    static MAWebSocketFrame makeClosed(std::optional<qint64> code) { return {Kind::closed, {}, code}; }

    friend bool operator==(const MAWebSocketFrame&, const MAWebSocketFrame&) = default;
};

} // namespace MusicAssistantKit
