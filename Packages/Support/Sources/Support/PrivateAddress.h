// Whether a host names this machine or a private network by its address: an IP literal in
// loopback, "this host" (0/8, ::), RFC 1918, link-local (169.254/16, fe80::/10), shared address
// space (100.64/10) or unique-local (fc00::/7) space, or the IPv4-mapped form of one; or a
// loopback name ("localhost", "<anything>.localhost"). Names that merely resolve to such an
// address are not judged here (nothing is looked up).
#pragma once

class QString;

namespace Support {

class PrivateAddress {
public:
    // `host` as QUrl::host() gives it; brackets, a zone ("%eth0"), letter case and one trailing
    // dot are accepted. IPv4 literals are read as the system's resolver reads them, so the
    // shortened and numeric forms ("127.1", "0x7f.1", "2130706433") count.
    static bool contains(const QString& host);
};

} // namespace Support
