#include "Support/PlainTransportRule.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Support {

namespace {

QString normalisedHost(const QString& host)
{
    QString name = host.toLower();
    if (name.endsWith(u'.'))
        name.chop(1);
    // IPv6 literals may come with their brackets.
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name;
}

bool isIPv4Literal(const QString& name)
{
    const QStringList parts = name.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (!ok || part.isEmpty() || part.size() > 3 || value > 255)
            return false;
        for (QChar c : part)
            if (!c.isDigit())
                return false;
    }
    return true;
}

} // namespace

const QString& PlainTransportRule::tailnetSuffix()
{
    static const QString suffix = QStringLiteral(".ts.net");
    return suffix;
}

bool PlainTransportRule::isTailscaleMagicDNS(const QString& host)
{
    const QString& suffix = tailnetSuffix();
    QString name = host.toLower();
    while (name.startsWith(u'[') || name.startsWith(u']'))
        name.remove(0, 1);
    while (name.endsWith(u'[') || name.endsWith(u']'))
        name.chop(1);
    if (!name.endsWith(suffix))
        return false;
    name.chop(suffix.size());
    // At least one label before the suffix, and no empty label anywhere in front of it.
    const QStringList labels = name.split(u'.', Qt::KeepEmptyParts);
    for (const QString& label : labels)
        if (label.isEmpty())
            return false;
    return true;
}

bool PlainTransportRule::allowsPlainTransport(const QString& host)
{
    const QString name = normalisedHost(host);
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u".."))
        return false;
    // IPv6 literals are the only hosts with a colon.
    if (name.contains(u':') || isIPv4Literal(name))
        return true;
    if (name == u"localhost" || name.endsWith(u".localhost"))
        return true;
    if (!name.contains(u'.'))
        return true;
    if (name.endsWith(u".local"))
        return true;
    return isTailscaleMagicDNS(name);
}

bool PlainTransportRule::permits(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"ws")
        return true;
    return allowsPlainTransport(url.host());
}

} // namespace Support
