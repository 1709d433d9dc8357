// The fixed rules of discovery: which DNS-SD service types are browsed, which host is probed
// without being announced, which advertised port counts, and how an announced host (or a TXT
// record) becomes the one base URL that is probed. Everything that comes in here was sent by
// some device on the LAN, so every rule answers none for anything odd and never throws.
//
// Pure functions without state, safe on any thread.
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredHost.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace MusicAssistantKit::MusicAssistantDiscovery {

// "_home-assistant._tcp", "_music-assistant._tcp", "_sendspin-server._tcp", in this order.
const QStringList& serviceTypes();

// Hosts probed at the start of every search: the default name of a Home Assistant installation.
const QStringList& wellKnownHosts();

// The advertised port for "_music-assistant._tcp" (exact, case-sensitive), none for every other
// type: Home Assistant and Sendspin hosts are probed on 8095.
std::optional<int> portForServiceType(const QString& serviceType, std::optional<int> advertised);

// True only for "_home-assistant._tcp": its host comes from the TXT record when that names one.
bool readsHostFromTXT(const QString& serviceType);

// "http://<host>:<port>" for a local host (trimmed, lower-cased, brackets and one final dot
// removed; IPv6 literals bracketed), port 8095 unless given; none for an empty host, a zone
// index ("%"), a host that is not local, a port outside 1…65535, or text that does not make a
// clean URL.
std::optional<QUrl> baseURL(const MusicAssistantDiscoveredHost& host);

// The local host named by "internal_url", else by "base_url", of a TXT record; decoded, without
// brackets. Values that are not URLs, have no host or name a public host are skipped.
std::optional<QString> hostFromTXT(const QHash<QString, QString>& txt);

} // namespace MusicAssistantKit::MusicAssistantDiscovery
