/*
 * Each error case is built by a named factory that fills only the payload fields its kind uses and
 * leaves the rest at zero or empty. description() turns kind and payload into the sentence a user
 * reads, and debugText() gives the case with its payload for logs, which the QDebug operator
 * wraps. Equality and hashing both cover the kind and all four payload fields, so two errors of
 * one kind with different codes or text are unequal and hash apart.
 */
#include "MusicAssistantKit/Client/MusicAssistantError.h"

#include "Support/HashCombine.h"

#include <QDebug>

namespace MusicAssistantKit {

using namespace Qt::StringLiterals;

namespace {

// The client's minimum schema version; the "too old" sentence names it.
constexpr qint64 minimumSchemaVersion = 28;

// Function-local static, built once on first use and shared by every case that reads as
// "unreachable".
const QString& unreachableSentence()
{
    static const QString sentence = u"Can't reach the Music Assistant server."_s;
    return sentence;
}

} // namespace

MusicAssistantError MusicAssistantError::transport(qint64 code)
{
    MusicAssistantError error(Kind::transport);
    error.code_ = code;
    return error;
}

// code_ carries the server's schema here; serverSchema() reads it back from that same field.
MusicAssistantError MusicAssistantError::schemaUnsupported(qint64 server, qint64 minSupported)
{
    MusicAssistantError error(Kind::schemaUnsupported);
    error.code_ = server;
    error.minSupported_ = minSupported;
    return error;
}

MusicAssistantError MusicAssistantError::server(qint64 code, QString details)
{
    MusicAssistantError error(Kind::server);
    error.code_ = code;
    error.text_ = std::move(details);
    return error;
}

// The command goes into text_, the field that details() and command() both return.
MusicAssistantError MusicAssistantError::timeout(QString command)
{
    MusicAssistantError error(Kind::timeout);
    error.text_ = std::move(command);
    return error;
}

MusicAssistantError MusicAssistantError::decoding(QString command, QString detail)
{
    MusicAssistantError error(Kind::decoding);
    error.text_ = std::move(command);
    error.detail_ = std::move(detail);
    return error;
}

QString MusicAssistantError::description() const
{
    switch (kind_) {
    case Kind::transport:
        // Only the four codes the header names get their own sentence; any other transport code
        // falls through to the unreachable sentence.
        if (code_ == plainTransportRefusedCode)
            return u"App Transport Security requires https for this address (network error -1022)."_s;
        if (code_ == replyTooLargeCode)
            return u"The Music Assistant server's answer was too large to read."_s;
        if (code_ == readBacklogCode)
            return u"The Music Assistant server sent more than Tavlen can read."_s;
        if (code_ == readFailedCode)
            return u"Tavlen could not read what the Music Assistant server sent."_s;
        return unreachableSentence();
    case Kind::schemaUnsupported:
        // A schema at or above the minimum means the server is ahead, so the sentence names its
        // minimum supported client schema: server 30 with minSupported 29 reads "...newer than
        // schema 29". Server 25 reads "...schema 25; needs 28 or later".
        if (code_ >= minimumSchemaVersion)
            return u"This Music Assistant server is too new for Tavlen (it needs clients newer than schema "_s
                + QString::number(minSupported_) + u")."_s;
        return u"This Music Assistant server is too old for Tavlen (schema "_s + QString::number(code_)
            + u"; needs "_s + QString::number(minimumSchemaVersion) + u" or later)."_s;
    case Kind::server:
        return u"The Music Assistant server reported an error."_s;
    case Kind::timeout:
    case Kind::handshakeFailed:
    case Kind::disconnected:
        return unreachableSentence();
    case Kind::decoding:
        return u"The Music Assistant server's answer could not be read."_s;
    case Kind::invalidURL:
        return u"The Music Assistant address is not valid."_s;
    case Kind::serverMismatch:
        return u"A different Music Assistant server answered at this address."_s;
    case Kind::tokenRejected:
        return u"The Music Assistant token was rejected."_s;
    case Kind::unauthenticated:
        return u"Music Assistant needs a token before it will answer."_s;
    case Kind::notConnected:
        return u"Not connected to Music Assistant."_s;
    }
    // Reached only for a kind value outside the enumerators, since every case above returns.
    return unreachableSentence();
}

QString MusicAssistantError::debugText() const
{
    switch (kind_) {
    case Kind::invalidURL: return u"invalidURL"_s;
    case Kind::transport: return u"transport(%1)"_s.arg(code_);
    case Kind::handshakeFailed: return u"handshakeFailed"_s;
    // Chained arg() calls fill %1 with the server schema, then %2 with the minimum.
    case Kind::schemaUnsupported: return u"schemaUnsupported(%1, %2)"_s.arg(code_).arg(minSupported_);
    case Kind::serverMismatch: return u"serverMismatch"_s;
    case Kind::tokenRejected: return u"tokenRejected"_s;
    case Kind::unauthenticated: return u"unauthenticated"_s;
    case Kind::server: return u"server(%1)"_s.arg(code_);
    case Kind::timeout: return u"timeout(%1)"_s.arg(text_);
    case Kind::disconnected: return u"disconnected"_s;
    case Kind::notConnected: return u"notConnected"_s;
    // The two-argument arg() fills %1 and %2 in one pass, so a "%2" inside the command text is not
    // substituted again.
    case Kind::decoding: return u"decoding(%1, %2)"_s.arg(text_, detail_);
    }
    return {};
}

bool operator==(const MusicAssistantError& a, const MusicAssistantError& b)
{
    return a.kind_ == b.kind_ && a.code_ == b.code_ && a.minSupported_ == b.minSupported_
        && a.text_ == b.text_ && a.detail_ == b.detail_;
}

size_t MusicAssistantError::hash(size_t seed) const
{
    // The enum is cast to int for hashing; the fields match operator== so equal errors hash alike.
    return Support::hashFields(seed, static_cast<int>(kind_), code_, minSupported_, text_, detail_);
}

QDebug operator<<(QDebug debug, const MusicAssistantError& error)
{
    // The saver restores the stream's quoting and spacing once this returns.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "MusicAssistantError(" << error.debugText() << ')';
    return debug;
}

} // namespace MusicAssistantKit
