#include "Support/PlainTransportRule.h"

#include "Support/PrivateAddress.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Support {

namespace {

using HostKind = PlainTransportRule::HostKind;

// "[" and "]" trimmed from both ends, lower-cased.
QString bareHost(const QString& host)
{
    qsizetype begin = 0;
    qsizetype end = host.size();
    auto isBracket = [](QChar c) { return c == u'[' || c == u']'; };
    while (begin < end && isBracket(host[begin]))
        ++begin;
    while (end > begin && isBracket(host[end - 1]))
        --end;
    return host.mid(begin, end - begin).toLower();
}

} // namespace

const QString& PlainTransportRule::tailnetSuffix()
{
    static const QString suffix = QStringLiteral(".ts.net");
    return suffix;
}

PlainTransportRule::HostKind PlainTransportRule::kindOf(const QString& host)
{
    QString name = bareHost(host);
    if (name.isEmpty())
        return HostKind::other;
    switch (PrivateAddress::spaceOf(name)) {
    case PrivateAddress::Space::privateNetwork:
        return HostKind::local;
    case PrivateAddress::Space::unspecified:
    case PrivateAddress::Space::publicNetwork:
        return HostKind::other;
    case PrivateAddress::Space::none:
        break;
    }
    // A malformed IPv6 literal (the only hosts with a colon).
    if (name.contains(u':'))
        return HostKind::other;

    // A name. One trailing dot (the DNS root) is ignored; numbers with a trailing dot are looked
    // up as a name, so they earn no trust from the address they spell.
    if (name.endsWith(u'.')) {
        name.chop(1);
        if (PrivateAddress::spaceOf(name) != PrivateAddress::Space::none)
            return HostKind::other;
    }
    const QStringList labels = name.split(u'.', Qt::KeepEmptyParts);
    for (const QString& label : labels)
        if (label.isEmpty())
            return HostKind::other;
    const QString& last = labels.last();
    if (labels.size() == 1 || last == u"local" || last == u"localhost")
        return HostKind::local;
    // "<device>.<tailnet>.ts.net": two labels or more before the suffix.
    if (labels.size() >= 4 && name.endsWith(tailnetSuffix()))
        return HostKind::tailnet;
    return HostKind::other;
}

bool PlainTransportRule::allowsPlainTransport(const QString& host)
{
    return kindOf(host) != HostKind::other;
}

bool PlainTransportRule::isTailscaleMagicDNS(const QString& host)
{
    return kindOf(host) == HostKind::tailnet;
}

bool PlainTransportRule::permits(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"ws")
        return true;
    return allowsPlainTransport(url.host());
}

} // namespace Support
