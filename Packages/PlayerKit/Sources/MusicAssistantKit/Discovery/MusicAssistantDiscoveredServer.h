// A Music Assistant server that answered a discovery probe and is offered to the user: the id it
// reported, the base URL that was probed (never an address the server tells about itself) and
// its own name when it gave one.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QDebug;

namespace MusicAssistantKit {

struct MusicAssistantDiscoveredServer {
    QString id;
    QUrl url;
    std::optional<QString> name;

    // The name the offer is shown under: the server's name unless generic, else the URL's host.
    QString displayName() const;

    friend bool operator==(const MusicAssistantDiscoveredServer&, const MusicAssistantDiscoveredServer&) = default;
};

size_t qHash(const MusicAssistantDiscoveredServer& server, size_t seed = 0);
// "MusicAssistantDiscoveredServer(redacted)".
QDebug operator<<(QDebug debug, const MusicAssistantDiscoveredServer& server);

} // namespace MusicAssistantKit
