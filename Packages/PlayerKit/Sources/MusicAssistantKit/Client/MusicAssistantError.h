// Every failure of the Music Assistant client, one case each, with the sentence a user reads.
// The payloads (codes, commands, schema numbers) are for logs and for callers that branch on
// them; equality is by case and payload.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>

class QDebug;

namespace MusicAssistantKit {

class MusicAssistantError : public Support::UserFacingError {
public:
    enum class Kind {
        invalidURL,
        transport,
        handshakeFailed,
        schemaUnsupported,
        serverMismatch,
        tokenRejected,
        unauthenticated,
        server,
        timeout,
        disconnected,
        notConnected,
        decoding,
    };

    static MusicAssistantError invalidURL() { return MusicAssistantError(Kind::invalidURL); }
    static MusicAssistantError transport(qint64 code);
    static MusicAssistantError handshakeFailed() { return MusicAssistantError(Kind::handshakeFailed); }
    static MusicAssistantError schemaUnsupported(qint64 server, qint64 minSupported);
    static MusicAssistantError serverMismatch() { return MusicAssistantError(Kind::serverMismatch); }
    static MusicAssistantError tokenRejected() { return MusicAssistantError(Kind::tokenRejected); }
    static MusicAssistantError unauthenticated() { return MusicAssistantError(Kind::unauthenticated); }
    static MusicAssistantError server(qint64 code, QString details);
    static MusicAssistantError timeout(QString command);
    static MusicAssistantError disconnected() { return MusicAssistantError(Kind::disconnected); }
    static MusicAssistantError notConnected() { return MusicAssistantError(Kind::notConnected); }
    static MusicAssistantError decoding(QString command, QString detail);

    // The URL-loading code of the refusal of a plain-http address to a public host.
    static constexpr qint64 plainTransportRefusedCode = -1022;
    // The URL-loading code of a reply refused for its size (a socket message or a body over
    // its cap); its sentence says so, as a server that answers is not unreachable.
    static constexpr qint64 replyTooLargeCode = -1103;
    // The client's own code, which no URL-loading error has: the server sent frames faster than
    // the client reads them, until more waited than it holds.
    static constexpr qint64 readBacklogCode = -1150;
    // The client's own code: a frame the server sent could not be read at all (the reader
    // failed, for want of memory say).
    static constexpr qint64 readFailedCode = -1151;

    Kind kind() const { return kind_; }
    // transport: the URL-loading code; server: the server's code.
    qint64 code() const { return code_; }
    // schemaUnsupported
    qint64 serverSchema() const { return code_; }
    qint64 minSupportedSchema() const { return minSupported_; }
    // server: the details; timeout and decoding: the command.
    const QString& details() const { return text_; }
    const QString& command() const { return text_; }
    // decoding
    const QString& detail() const { return detail_; }

    QString description() const override;
    // The case with its payload, for logs: "transport(-1004)", "timeout(players/all)".
    QString debugText() const;

    friend bool operator==(const MusicAssistantError& a, const MusicAssistantError& b);
    friend size_t qHash(const MusicAssistantError& error, size_t seed = 0) { return error.hash(seed); }

private:
    explicit MusicAssistantError(Kind kind) : kind_(kind) {}
    size_t hash(size_t seed) const;

    Kind kind_;
    qint64 code_ = 0;
    qint64 minSupported_ = 0;
    QString text_;
    QString detail_;
};

QDebug operator<<(QDebug debug, const MusicAssistantError& error);

} // namespace MusicAssistantKit
