// Whether a host names this machine or a private network by its address: an IP literal in
// loopback, "this host" (0/8, ::), RFC 1918, link-local (169.254/16, fe80::/10), shared address
// space (100.64/10) or unique-local (fc00::/7) space, or the IPv4-mapped form of one; or a
// loopback name ("localhost", "<anything>.localhost"). Names that merely resolve to such an
// address are not judged here (nothing is looked up).
//
// IP literals are read with the C library's own parsers (inet_aton, inet_pton), the ones the
// resolver applies to a host before it looks a name up, so a host counts by the address it is
// actually reached at: the shortened and numeric IPv4 forms ("127.1", "0x7f.1", "2130706433")
// count by their value.
#pragma once

class QString;

namespace Support {

class PrivateAddress {
public:
    // Where an IP literal lies.
    enum class Space {
        none,           // not an IP literal (a name, or malformed)
        unspecified,    // "this host": 0.0.0.0/8, ::
        privateNetwork, // loopback, RFC 1918, link-local, shared, unique-local, or IPv4-mapped such
        publicNetwork,  // every other address
    };

    // `literal` without brackets, in lower case; an IPv6 zone ("%eth0") is ignored. A trailing
    // dot makes a name (none).
    static Space spaceOf(const QString& literal);

    // `host` as QUrl::host() gives it; brackets, a zone, letter case and one trailing dot are
    // accepted. True for the unspecified and private spaces and for loopback names.
    static bool contains(const QString& host);
};

} // namespace Support
