// The class of one text frame received from a Music Assistant server: its self-description, a
// reply (complete or partial), an error reply, an event, or unknown. Classification never fails:
// whatever cannot be read is unknown.
#pragma once

#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/Models/MAServerEvent.h"
#include "MusicAssistantKit/Models/MAServerInfo.h"

#include <QString>

#include <variant>

namespace MusicAssistantKit {

struct MAEnvelope {
    struct Result {
        QString messageID;
        MAJSON result;
        bool partial = false;
        friend bool operator==(const Result&, const Result&) = default;
    };
    struct Error {
        QString messageID;
        qint64 code = 0;
        QString details;
        friend bool operator==(const Error&, const Error&) = default;
    };
    struct Unknown {
        friend bool operator==(const Unknown&, const Unknown&) = default;
    };

    std::variant<MAServerInfo, Result, Error, MAServerEvent, Unknown> value = Unknown{};

    // The largest message accepted from a server, in bytes of UTF-8 (8 MiB). The largest real
    // replies are pages of library items: the server sends long listings in parts of at most
    // 500 items, a few KiB each, so a part takes a few MiB. A larger frame is unknown without
    // being parsed; the client refuses it as the end of the connection, and the socket caps its
    // messages with it too.
    static constexpr qsizetype maxFrameBytes = 8 * 1024 * 1024;

    // Whether the frame takes more than maxFrameBytes of UTF-8. Cheap below a third of the cap.
    static bool exceedsFrameCap(const QString& frame);

    // Never throws for any text. CPU-bound on large frames: the client reads those off its
    // thread, and small ones where they arrive.
    static MAEnvelope parse(const QString& frame);

    friend bool operator==(const MAEnvelope&, const MAEnvelope&) = default;
};

} // namespace MusicAssistantKit
