// One configured Music Assistant server: its fixed identity (also the keychain account of its
// token), the name the user gave, its address and the Wi-Fi networks on which it is preferred.
// Plain value; the list of them is kept by MusicAssistantServerStore.
#pragma once

#include "MusicAssistantKit/Settings/MusicAssistantServerAddress.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

class QDebug;

namespace MusicAssistantKit {

struct MusicAssistantServerConfiguration {
    QUuid id;
    QString name;
    MusicAssistantServerAddress address;
    QStringList networks;

    // The address carries a server id: a test or the discovery confirmed which server answers.
    bool isVerified() const { return address.serverID.has_value(); }
    // The id in canonical text: 36 characters, upper-case hexadecimal with hyphens.
    QString keychainAccount() const;
    // No server id and the placeholder URL: a freshly added server whose address is not typed yet.
    bool hasNoAddress() const;
    // The name to show: the trimmed name unless it is generic, else the host, else defaultName().
    QString displayName() const;

    // Whether a name is missing or generic ("Music Assistant", "Music Assistant (ab12)"), so
    // the host is shown instead.
    static bool isGenericName(const std::optional<QString>& name);
    // The name to show for a server that is not (yet) a configuration.
    static QString displayName(const std::optional<QString>& name, const std::optional<QString>& host);
    // "Music Assistant"
    static const QString& defaultName();
    // "http://homeassistant.local:8095", built once.
    static const QUrl& placeholderURL();

    friend bool operator==(const MusicAssistantServerConfiguration&, const MusicAssistantServerConfiguration&) = default;
};

size_t qHash(const MusicAssistantServerConfiguration& configuration, size_t seed = 0);
// "MusicAssistantServerConfiguration(redacted)".
QDebug operator<<(QDebug debug, const MusicAssistantServerConfiguration& configuration);

} // namespace MusicAssistantKit
