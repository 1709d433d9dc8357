/*
 * Implements the discovery rules as stateless functions. The service-type strings are built once
 * as function-local statics, and the port and TXT choices are plain string comparisons against
 * them. Both baseURL and hostFromTXT end in the address-input local-host test, so a host only
 * comes through when it is local.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantDiscovery.h"

#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

namespace MusicAssistantKit::MusicAssistantDiscovery {

namespace {

const QString& discoveryMusicAssistantType()
{
    static const QString type = QStringLiteral("_music-assistant._tcp");
    return type;
}

const QString& discoveryHomeAssistantType()
{
    static const QString type = QStringLiteral("_home-assistant._tcp");
    return type;
}

// Strips every leading and every trailing bracket, not just one matched pair: "[[fe80::1]]"
// becomes "fe80::1", and a text made only of brackets becomes empty.
QString discoveryWithoutBrackets(const QString& host)
{
    qsizetype begin = 0;
    qsizetype end = host.size();
    while (begin < end && (host[begin] == u'[' || host[begin] == u']'))
        ++begin;
    while (end > begin && (host[end - 1] == u'[' || host[end - 1] == u']'))
        --end;
    return host.mid(begin, end - begin);
}

} // namespace

const QStringList& serviceTypes()
{
    static const QStringList types{discoveryHomeAssistantType(), discoveryMusicAssistantType(),
                                   QStringLiteral("_sendspin-server._tcp")};
    return types;
}

const QStringList& wellKnownHosts()
{
    static const QStringList hosts{MusicAssistantAddressInput::homeAssistantHost()};
    return hosts;
}

std::optional<int> portForServiceType(const QString& serviceType, std::optional<int> advertised)
{
    if (serviceType == discoveryMusicAssistantType())
        return advertised;
    return std::nullopt;
}

bool readsHostFromTXT(const QString& serviceType)
{
    return serviceType == discoveryHomeAssistantType();
}

std::optional<QUrl> baseURL(const MusicAssistantDiscoveredHost& discovered)
{
    // 1.–3.
    QString host = discovered.host.trimmed().toLower();
    // Only a pair with a bracket at both ends is removed; "[fe80::1" keeps its bracket.
    if (host.size() >= 2 && host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // Only the first trailing dot of a fully qualified name goes: "nas.local." becomes
    // "nas.local".
    if (host.endsWith(u'.'))
        host.chop(1);
    // 4.–6. One trailing dot only: the local-host rule would pass over a second one.
    if (host.isEmpty() || host.endsWith(u'.') || host.contains(u'%') || !MusicAssistantAddressInput::isLocalHost(host))
        return std::nullopt;
    // 7.
    const int port = discovered.port.value_or(MusicAssistantAddressInput::defaultPort());
    // An advertised port of 0 or 70000 ends here, while a missing port falls back to 8095, which
    // passes.
    if (port < 1 || port > 65535)
        return std::nullopt;
    // 8. A host text with "/", "?", "#" or "@" in it would parse as some other URL, and IDNA
    // may turn a single label into a dotted public name ("nas．example．com"), so the parsed URL
    // is checked against what was meant.
    QString text = QStringLiteral("http://");
    text += host.contains(u':') ? u'[' + host + u']' : host;
    text += u':' + QString::number(port);
    const QUrl url(text, QUrl::StrictMode);
    // Each test compares the parse with the text built above, so a host text that produced a path,
    // query, fragment, user info or another port is refused rather than probed.
    if (!url.isValid() || url.scheme() != u"http" || url.port() != port || !url.path().isEmpty() || url.hasQuery()
        || url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString parsedHost = url.host();
    // The local test runs again on the parsed host, because parsing can turn the text into a
    // different name than the one tested before.
    if (parsedHost.isEmpty() || !MusicAssistantAddressInput::isLocalHost(parsedHost))
        return std::nullopt;
    return url;
}

std::optional<QString> hostFromTXT(const QHash<QString, QString>& txt)
{
    // internal_url is tried before base_url, and a value that fails any test falls through to the
    // next key.
    for (const QString& key : {QStringLiteral("internal_url"), QStringLiteral("base_url")}) {
        const auto found = txt.constFind(key);
        if (found == txt.constEnd())
            continue;
        const QUrl url(*found, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        // Bracket stripping makes sure the returned host is never bracketed, whatever form the
        // decoded host text takes.
        const QString host = discoveryWithoutBrackets(url.host(QUrl::FullyDecoded));
        if (!host.isEmpty() && MusicAssistantAddressInput::isLocalHost(host))
            return host;
    }
    return std::nullopt;
}

} // namespace MusicAssistantKit::MusicAssistantDiscovery
