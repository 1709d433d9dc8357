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

    // The largest message accepted from a server, in bytes of UTF-8 (64 MiB). A larger frame is
    // unknown without being parsed; the transports cap their sockets and bodies with it too.
    static constexpr qsizetype maxFrameBytes = 64 * 1024 * 1024;

    // Never throws for any text.
    static MAEnvelope parse(const QString& frame);

    friend bool operator==(const MAEnvelope&, const MAEnvelope&) = default;
};

} // namespace MusicAssistantKit
