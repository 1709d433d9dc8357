// The parse runs over plain QString operations and builds the URL text once, so QUrl parses
// exactly one assembled string per call.
#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include "MusicAssistantKit/Settings/MusicAssistantServerAddress.h"

#include "Support/PlainTransportRule.h"

namespace MusicAssistantKit {

namespace {

// none means the text had no "://", so the host picks the scheme in step 10.
enum class AddressInputScheme { none, http, https };

// The check is ASCII only, so non-ASCII letters that QChar would call letters are refused.
bool addressInputIsASCIILetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool addressInputIsASCIIDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool addressInputIsHexDigit(QChar c)
{
    return addressInputIsASCIIDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// 1 to 65535 in ASCII digits; 0 for anything else.
int addressInputPort(const QString& text)
{
    // The empty text answers 0, which the caller treats as invalid.
    if (text.isEmpty())
        return 0;
    int value = 0;
    for (QChar c : text) {
        if (!addressInputIsASCIIDigit(c))
            return 0;
        // Checking after each digit keeps the int from overflowing. Example: "8095" gives 8, 80,
        // 809, 8095; "70000" passes 65535 and gives 0; "0" gives 0, which is invalid too.
        value = value * 10 + (c.unicode() - u'0');
        if (value > 65535)
            return 0;
    }
    return value;
}

} // namespace

QString MusicAssistantAddressInput::message(Problem problem)
{
    switch (problem) {
    case Problem::empty:
        return QStringLiteral("Enter the server's address.");
    case Problem::invalid:
        return QStringLiteral("That address isn't valid.");
    case Problem::unsupportedScheme:
        return QStringLiteral("Use an http or https address.");
    case Problem::credentialsNotAllowed:
        return QStringLiteral("Don't put a user name or password in the address.");
    case Problem::httpsRequired:
        return QStringLiteral("Use https for this address; plain http works only on the local network or Tailscale.");
    }
    // This line is reached only for a value outside the enum; the switch has no default, so a new
    // enumerator can be caught at compile time.
    return QStringLiteral("That address isn't valid.");
}

std::variant<QUrl, MusicAssistantAddressInput::Problem> MusicAssistantAddressInput::parse(const QString& typed)
{
    // 1. Trim.
    QString text = typed.trimmed();
    if (text.isEmpty())
        return Problem::empty;

    // 2. Scheme.
    AddressInputScheme scheme = AddressInputScheme::none;
    const qsizetype separator = text.indexOf(QStringLiteral("://"));
    if (separator >= 0) {
        const QString word = text.left(separator).toLower();
        if (word.isEmpty())
            return Problem::invalid;
        for (QChar c : word)
            if (!addressInputIsASCIILetter(c))
                return Problem::invalid;
        if (word == u"http" || word == u"ws")
            scheme = AddressInputScheme::http;
        else if (word == u"https" || word == u"wss")
            scheme = AddressInputScheme::https;
        else
            return Problem::unsupportedScheme;
        text = text.mid(separator + 3);
    }

    // 3. A query or fragment is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The query and fragment are cut before the white-space check, so a space inside a query
        // does not make the address invalid.
        if (text[i] == u'?' || text[i] == u'#') {
            text.truncate(i);
            break;
        }
    }

    // 4. No white space inside.
    for (QChar c : text)
        if (c.isSpace())
            return Problem::invalid;

    // 5. Authority and path.
    QString authority = text;
    QString path;
    const qsizetype slash = text.indexOf(u'/');
    // Example: "nas:8095/ma/" splits into the authority "nas:8095" and the path "/ma/", which
    // loses its trailing slash to become "/ma".
    if (slash >= 0) {
        authority = text.left(slash);
        path = text.mid(slash);
        // Trailing slashes go, but a path of slashes alone keeps one ('nas//').
        if (path == u"/")
            path.clear();
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
    }

    // 6. No user information.
    if (authority.contains(u'@'))
        return Problem::credentialsNotAllowed;

    // 7. Host and port text.
    QString host;
    QString portText;
    bool hasPortText = false;
    // Example: "[fe80::1]:8095" gives the host "fe80::1" and the port text "8095". The host must
    // hold a ':' and only hex digits, colons and dots.
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return Problem::invalid;
        host = authority.mid(1, close - 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return Problem::invalid;
            portText = after.mid(1);
            hasPortText = true;
        }
        if (host.isEmpty() || !host.contains(u':'))
            return Problem::invalid;
        for (QChar c : host)
            if (!addressInputIsHexDigit(c) && c != u':' && c != u'.')
                return Problem::invalid;
    } else {
        // An unbracketed "fe80::1" splits into more than two pieces and is invalid. "nas:" gives
        // an empty port text, which step 8 refuses.
        const QStringList pieces = authority.split(u':', Qt::KeepEmptyParts);
        if (pieces.size() > 2)
            return Problem::invalid;
        host = pieces[0];
        if (pieces.size() == 2) {
            portText = pieces[1];
            hasPortText = true;
        }
        // Underscores are accepted in names, but a leading dot or dash is not.
        if (host.isEmpty() || host.startsWith(u'.') || host.startsWith(u'-'))
            return Problem::invalid;
        for (QChar c : host)
            if (!addressInputIsASCIILetter(c) && !addressInputIsASCIIDigit(c) && c != u'-' && c != u'.' && c != u'_')
                return Problem::invalid;
    }

    // 8. Port.
    int port = 0;
    // Port text that was typed but is empty, zero, not digits or above 65535 is invalid. A missing
    // port stays 0.
    if (hasPortText) {
        port = addressInputPort(portText);
        if (port == 0)
            return Problem::invalid;
    }

    // 9. Host in lower case (ASCII only by now).
    host = host.toLower();

    // 10. Scheme decision.
    using HostKind = Support::PlainTransportRule::HostKind;
    // Local and tailnet hosts default to http. Any other host defaults to https and refuses an
    // explicit http, while an explicit https is kept for every host.
    if (Support::PlainTransportRule::kindOf(host) != HostKind::other) {
        if (scheme == AddressInputScheme::none)
            scheme = AddressInputScheme::http;
    } else {
        if (scheme == AddressInputScheme::none)
            scheme = AddressInputScheme::https;
        if (scheme == AddressInputScheme::http)
            return Problem::httpsRequired;
    }

    // 11. Port default for plain http.
    if (scheme == AddressInputScheme::http && port == 0)
        port = defaultPort();

    // 12. Assemble and parse once.
    QString assembled = scheme == AddressInputScheme::http ? QStringLiteral("http://") : QStringLiteral("https://");
    // A host with a ':' can only be an IPv6 literal here, so its brackets are restored.
    if (host.contains(u':'))
        assembled += u'[' + host + u']';
    else
        assembled += host;
    if (port != 0)
        assembled += u':' + QString::number(port);
    assembled += path;
    // In the form displayText() writes, so the text shown for it parses back to the same URL.
    const std::optional<QUrl> parsed = MusicAssistantServerAddress::urlFromKey(assembled);
    // The assembled text is refused when it does not parse or ends up with an empty host.
    if (!parsed || parsed->host().isEmpty())
        return Problem::invalid;
    const QUrl& url = *parsed;
    // The URL parser may rewrite the host (numeric IPv4 forms become dotted quads): plain http
    // must still be allowed for the host the URL ends up with.
    if (scheme == AddressInputScheme::http && !Support::PlainTransportRule::permits(url))
        return Problem::httpsRequired;
    return url;
}

QString MusicAssistantAddressInput::displayText(const QUrl& url)
{
    return MusicAssistantServerAddress::urlKey(url);
}

bool MusicAssistantAddressInput::isLocalHost(const QString& host)
{
    // The check defers to the same rule the transports use, so the field and the connection never
    // disagree about plain http.
    return Support::PlainTransportRule::kindOf(host) == Support::PlainTransportRule::HostKind::local;
}

bool MusicAssistantAddressInput::isTailscaleMagicDNS(const QString& host)
{
    return Support::PlainTransportRule::isTailscaleMagicDNS(host);
}

const QString& MusicAssistantAddressInput::tailnetSuffix()
{
    return Support::PlainTransportRule::tailnetSuffix();
}

const QString& MusicAssistantAddressInput::homeAssistantHost()
{
    static const QString host = QStringLiteral("homeassistant.local");
    return host;
}

} // namespace MusicAssistantKit
