// Where a configured Music Assistant server is (its base URL) and which server it proved to be
// (the server id it reported when it was last verified; none until then).
//
// URL identity for the whole settings subsystem is sameURL(): two URLs are the same address when
// their fully encoded texts are equal; urlKey() is that text, for maps and sets.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QDebug;

namespace MusicAssistantKit {

struct MusicAssistantServerAddress {
    QUrl baseURL;
    std::optional<QString> serverID;

    static bool sameURL(const QUrl& a, const QUrl& b);
    static QString urlKey(const QUrl& url);

    friend bool operator==(const MusicAssistantServerAddress&, const MusicAssistantServerAddress&) = default;
};

size_t qHash(const MusicAssistantServerAddress& address, size_t seed = 0);
// "MusicAssistantServerAddress(redacted)": addresses stay out of log lines.
QDebug operator<<(QDebug debug, const MusicAssistantServerAddress& address);

} // namespace MusicAssistantKit
