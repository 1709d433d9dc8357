// Where a configured Music Assistant server is (its base URL) and which server it proved to be
// (the server id it reported when it was last verified; none until then).
//
// URL identity for the whole settings subsystem is sameURL(): two URLs are the same address when
// their fully encoded texts are equal; urlKey() is that text, for maps and sets. The store and
// the address field write a URL out as its key, and make the URLs they read with urlFromKey(), the
// one form whose key reads back as the same URL.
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
    // The URL that `text` names, strictly parsed, in the form its urlKey() reads back as: the URL
    // parser keeps some characters as given but writes them percent-encoded, and a few encoded
    // forms then read as another URL. None when the text is no valid URL, or when even that form
    // does not read back as itself.
    static std::optional<QUrl> urlFromKey(const QString& text);

    friend bool operator==(const MusicAssistantServerAddress&, const MusicAssistantServerAddress&) = default;
};

size_t qHash(const MusicAssistantServerAddress& address, size_t seed = 0);
// "MusicAssistantServerAddress(redacted)": addresses stay out of log lines.
QDebug operator<<(QDebug debug, const MusicAssistantServerAddress& address);

} // namespace MusicAssistantKit
