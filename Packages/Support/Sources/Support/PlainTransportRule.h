// Which hosts may be reached over plain http or ws: the one rule that the address input, its
// security classification, server discovery and every transport read. Plain traffic is allowed
// only where it stays private:
//   - IP literals of private networks: loopback (127/8, ::1), RFC 1918 (10/8, 172.16/12,
//     192.168/16), link-local (169.254/16, fe80::/10), shared address space (100.64/10, where
//     VPNs such as Tailscale live), unique-local (fc00::/7) and the IPv4-mapped forms of these;
//   - names: a single label ("nas"), a ".local" name, a loopback name ("localhost",
//     "x.localhost"), and a device name of the VPN's domain with at least two labels before
//     ".ts.net" ("<device>.<tailnet>.ts.net", encrypted underneath).
// Every other host, public IP literals included, needs https or wss. IP literals are judged by
// PrivateAddress, by the address the resolver reads from them; a single label made of digits is
// no name. Callers check before any lookup or connection.
#pragma once

class QString;
class QUrl;

namespace Support {

class PlainTransportRule {
public:
    // Where a host lies, as far as plain transport goes.
    enum class HostKind {
        local,   // a private IP literal, a single label, a ".local" or loopback name
        tailnet, // a device name of the VPN's domain
        other,   // anything else: TLS required
    };

    // Compared case-insensitively; "[" and "]" are trimmed from both ends and one trailing dot
    // of a name is ignored. An empty or malformed host (an empty label, "a..local") is other.
    static HostKind kindOf(const QString& host);

    // kindOf(host) is not other.
    static bool allowsPlainTransport(const QString& host);

    // Whether the address may be used as it is: always for https and wss; for http and ws only
    // when the host is allowed plain transport. Other schemes are not judged here (true).
    static bool permits(const QUrl& url);

    // kindOf(host) is tailnet.
    static bool isTailscaleMagicDNS(const QString& host);

    // The VPN service's device-domain suffix, leading dot included: ".ts.net". The one place
    // the text lives; names and messages that mention the domain take it from here.
    static const QString& tailnetSuffix();
};

} // namespace Support
