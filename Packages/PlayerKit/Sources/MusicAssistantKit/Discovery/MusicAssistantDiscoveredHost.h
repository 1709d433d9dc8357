// A host a service browser found on the local network, as it was announced: not normalised yet.
// MusicAssistantDiscovery::baseURL turns it into the URL that is probed.
#pragma once

#include <QString>

#include <optional>

class QDebug;

namespace MusicAssistantKit {

struct MusicAssistantDiscoveredHost {
    // A host name, an IPv4 literal or an IPv6 literal, as found.
    QString host;
    // The service's port when the port rule lets it be used; none means the default port 8095.
    std::optional<int> port;

    friend bool operator==(const MusicAssistantDiscoveredHost&, const MusicAssistantDiscoveredHost&) = default;
};

size_t qHash(const MusicAssistantDiscoveredHost& host, size_t seed = 0);
// "MusicAssistantDiscoveredHost(redacted)": addresses stay out of log lines.
QDebug operator<<(QDebug debug, const MusicAssistantDiscoveredHost& host);

} // namespace MusicAssistantKit
