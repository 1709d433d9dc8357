/*
 * Builds the Sendspin errors and turns them into two texts: a user sentence from description and a
 * case-and-payload form from caseText. Each case keeps at most one optional string in text_, which
 * reason, detail and both texts read according to the kind.
 */
#include "SendspinKit/SendspinError.h"

using namespace Qt::StringLiterals;

namespace SendspinKit {

namespace {

// Between double quotes, with the quote and the backslash escaped by a backslash.
QString quoted(const QString& text)
{
    // For example, a"b becomes "a\"b" inside added outer quotes; the reserve fits the case where
    // nothing needs escaping.
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'"');
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out.append(u'\\');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

} // namespace

SendspinError SendspinError::unauthorized(std::optional<QString> reason)
{
    return SendspinError(Kind::unauthorized, std::move(reason));
}

SendspinError SendspinError::handshake(QString detail)
{
    return SendspinError(Kind::handshake, std::move(detail));
}

SendspinError SendspinError::malformed(QString type)
{
    return SendspinError(Kind::malformed, std::move(type));
}

SendspinError SendspinError::timeout(QString detail)
{
    return SendspinError(Kind::timeout, std::move(detail));
}

SendspinError SendspinError::transport(QString detail)
{
    return SendspinError(Kind::transport, std::move(detail));
}

SendspinError SendspinError::roleRejected()
{
    // roleRejected carries no text, so its detail is empty.
    return SendspinError(Kind::roleRejected, std::nullopt);
}

std::optional<QString> SendspinError::reason() const
{
    // The same text_ that holds a detail for the other kinds is hidden here, so reason stays
    // absent for them.
    return kind_ == Kind::unauthorized ? text_ : std::nullopt;
}

QString SendspinError::description() const
{
    switch (kind_) {
    case Kind::unauthorized:
        // The unauthorized reason is left out of the sentence, so the server's text never reaches
        // the user.
        return u"Music Assistant refused the Sendspin connection (token)."_s;
    case Kind::handshake:
        return u"The Sendspin handshake failed ("_s + detail() + u")."_s;
    case Kind::malformed:
        return u"Music Assistant sent a malformed Sendspin message ("_s + detail() + u")."_s;
    case Kind::timeout:
        return u"Music Assistant did not answer in time ("_s + detail() + u")."_s;
    case Kind::transport:
        return u"The Sendspin connection failed ("_s + detail() + u")."_s;
    case Kind::roleRejected:
        return u"Music Assistant did not accept Tavlen as a Sendspin player."_s;
    }
    // Reached only for a Kind value outside the enumerators; every named case returns above.
    return {};
}

QString SendspinError::caseText() const
{
    switch (kind_) {
    case Kind::unauthorized:
        // A given reason is quoted, as in unauthorized("expired"); with none the bare case name is
        // written.
        return text_ ? u"unauthorized("_s + quoted(*text_) + u')' : u"unauthorized"_s;
    case Kind::handshake:
        return u"handshake("_s + quoted(detail()) + u')';
    case Kind::malformed:
        return u"malformed(type: "_s + quoted(detail()) + u')';
    case Kind::timeout:
        return u"timeout("_s + quoted(detail()) + u')';
    case Kind::transport:
        return u"transport("_s + quoted(detail()) + u')';
    case Kind::roleRejected:
        return u"roleRejected"_s;
    }
    return {};
}

} // namespace SendspinKit
