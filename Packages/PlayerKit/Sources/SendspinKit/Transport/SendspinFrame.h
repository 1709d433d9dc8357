// One incoming message of a Sendspin socket as the transport delivers it: a text message, a
// binary message (audio frames), or the peer's close with its optional code and reason.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace SendspinKit {

struct SendspinFrame {
    enum class Kind { text, binary, closed };

    Kind kind = Kind::text;
    QString text;                  // text
    QByteArray bytes;              // binary
    std::optional<int> code;       // closed: the close code, when the close carried one
    std::optional<QString> reason; // closed: the close reason, when it carried one

    static SendspinFrame makeText(QString text)
    {
        SendspinFrame frame;
        frame.text = std::move(text);
        return frame;
    }
    static SendspinFrame makeBinary(QByteArray bytes)
    {
        SendspinFrame frame;
        frame.kind = Kind::binary;
        frame.bytes = std::move(bytes);
        return frame;
    }
    static SendspinFrame makeClosed(std::optional<int> code, std::optional<QString> reason)
    {
        SendspinFrame frame;
        frame.kind = Kind::closed;
        frame.code = code;
        frame.reason = std::move(reason);
        return frame;
    }

    bool operator==(const SendspinFrame&) const = default;
};

} // namespace SendspinKit
