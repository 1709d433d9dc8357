// Which hosts may be reached over plain http or ws. Plain traffic is allowed only where it stays
// private: IP literals, loopback, single-label host names, ".local" names and names in the VPN
// service's device domain (".ts.net", encrypted underneath). Every other host needs https or wss.
// Callers check before any lookup or connection.
#pragma once

class QString;
class QUrl;

namespace Support {

class PlainTransportRule {
public:
    // Whether `host` may be reached without TLS. Compared case-insensitively; one trailing dot
    // is ignored. An empty host is refused.
    static bool allowsPlainTransport(const QString& host);

    // Whether the address may be used as it is: always for https and wss; for http and ws only
    // when the host is allowed plain transport. Other schemes are not judged here (true).
    static bool permits(const QUrl& url);

    // The VPN service's device names: "<device>.<tailnet>.ts.net". Compared case-insensitively,
    // brackets trimmed; one or more non-empty labels must stand before ".ts.net" (so "a..ts.net",
    // "..ts.net" and "x.ts.net." are not). allowsPlainTransport drops a trailing dot first.
    static bool isTailscaleMagicDNS(const QString& host);

    // The VPN service's device-domain suffix, leading dot included: ".ts.net". The one place
    // the text lives; names and messages that mention the domain take it from here.
    static const QString& tailnetSuffix();
};

} // namespace Support
