/*
 * Derives a configuration's keychain account, its empty-address state and the name to show, and
 * decides which names count as generic. Both displayName overloads prefer a real name, then the
 * host, then the default name. isGenericName() decides what counts as a real name.
 */
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"

#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include "Support/HashCombine.h"
#include "Support/Logging.h"

#include <QDebug>

namespace MusicAssistantKit {

QString MusicAssistantServerConfiguration::keychainAccount() const
{
    // Upper-casing keeps the account in one form whatever case QUuid prints its hex digits in.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool MusicAssistantServerConfiguration::hasNoAddress() const
{
    // Both conditions must hold, so a verified server at the placeholder URL still counts as
    // having an address.
    return !address.serverID && MusicAssistantServerAddress::sameURL(address.baseURL, placeholderURL());
}

QString MusicAssistantServerConfiguration::displayName() const
{
    if (!isGenericName(name))
        return name.trimmed();
    const QString host = address.baseURL.host(QUrl::FullyEncoded);
    // An address with an empty host shows the default name instead.
    if (!host.isEmpty())
        return host;
    return defaultName();
}

bool MusicAssistantServerConfiguration::isGenericName(const std::optional<QString>& name)
{
    if (!name)
        return true;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return true;
    const QString lowered = trimmed.toLower();
    const QString base = defaultName().toLower();
    if (lowered == base)
        return true;
    const QString opening = base + QStringLiteral(" (");
    // Apart from the exact default name, only "default name (x)" is generic, compared case-blind,
    // where x is non-empty and has no spaces or parentheses. So "Music Assistant (ab12)" is
    // generic, while "Music Assistant (Living room)" and "Music Assistant ()" are not.
    if (!lowered.startsWith(opening) || !lowered.endsWith(u')') || lowered.size() < opening.size() + 1)
        return false;
    // This takes the text between the opening and the closing parenthesis: for "music assistant
    // (ab12)" it gives "ab12".
    const QString inside = lowered.mid(opening.size(), lowered.size() - opening.size() - 1);
    if (inside.isEmpty())
        return false;
    for (QChar c : inside)
        if (c.isSpace() || c == u'(' || c == u')')
            return false;
    return true;
}

QString MusicAssistantServerConfiguration::displayName(const std::optional<QString>& name,
                                                       const std::optional<QString>& host)
{
    // Unlike the member overload, the host here is given as text, and a present but empty host
    // counts as none.
    if (name && !isGenericName(name))
        return name->trimmed();
    if (host && !host->isEmpty())
        return *host;
    return defaultName();
}

const QString& MusicAssistantServerConfiguration::defaultName()
{
    static const QString name = QStringLiteral("Music Assistant");
    return name;
}

const QUrl& MusicAssistantServerConfiguration::placeholderURL()
{
    // Built once from the address rules' default host and port; hasNoAddress() compares URLs
    // against it by their keys.
    static const QUrl url(QStringLiteral("http://") + MusicAssistantAddressInput::homeAssistantHost() + u':'
                          + QString::number(MusicAssistantAddressInput::defaultPort()));
    return url;
}

size_t qHash(const MusicAssistantServerConfiguration& configuration, size_t seed)
{
    return Support::hashFields(seed, configuration.id, configuration.name, configuration.address,
                               configuration.networks);
}

QDebug operator<<(QDebug debug, const MusicAssistantServerConfiguration&)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "MusicAssistantServerConfiguration(" << Support::Redacted::text() << ')';
    return debug;
}

} // namespace MusicAssistantKit
