/*
 * Parses IP literals with the C library's inet_pton and inet_aton and sorts the resulting address
 * into a Space. contains() normalises a host (case, brackets, trailing dot), accepts loopback
 * names, and hands the rest to spaceOf(). IPv4 is judged by masking the host-order value against
 * fixed prefixes. IPv6 is judged byte by byte, and IPv4-mapped forms are unfolded into the IPv4
 * check.
 */
#include "Support/PrivateAddress.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace Support {

namespace {

using Space = PrivateAddress::Space;

Space spaceOfIPv4(std::uint32_t address)
{
    const auto within = [address](std::uint32_t network, int prefix) {
        const std::uint32_t mask = ~std::uint32_t(0) << (32 - prefix);
        return (address & mask) == network;
    };
    if (within(0x00000000, 8)) // this host
        return Space::unspecified;
    const bool isPrivate = within(0x7F000000, 8)     // loopback
                           || within(0x0A000000, 8)  // RFC 1918
                           || within(0xAC100000, 12) //
                           || within(0xC0A80000, 16) //
                           || within(0xA9FE0000, 16) // link-local
                           || within(0x64400000, 10); // shared address space
    return isPrivate ? Space::privateNetwork : Space::publicNetwork;
}

Space spaceOfIPv6(const unsigned char (&bytes)[16])
{
    bool zeroPrefix = true; // the first 80 bits
    for (int i = 0; i < 10; ++i)
        zeroPrefix = zeroPrefix && bytes[i] == 0;
    // In ::ffff:a.b.c.d, bytes 12 to 15 hold the IPv4 address in network order; they are joined
    // big-endian and judged as IPv4.
    if (zeroPrefix && bytes[10] == 0xFF && bytes[11] == 0xFF) // IPv4-mapped
        return spaceOfIPv4(std::uint32_t(bytes[12]) << 24 | std::uint32_t(bytes[13]) << 16
                           | std::uint32_t(bytes[14]) << 8 | bytes[15]);
    // Only :: and ::1 remain to check, and this reuses the 80-bit zero test.
    bool zeroUpTo15 = zeroPrefix;
    for (int i = 10; i < 15; ++i)
        zeroUpTo15 = zeroUpTo15 && bytes[i] == 0;
    if (zeroUpTo15 && bytes[15] == 0)
        return Space::unspecified;
    if (zeroUpTo15 && bytes[15] == 1) // loopback
        return Space::privateNetwork;
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) // link-local
        return Space::privateNetwork;
    if ((bytes[0] & 0xFE) == 0xFC) // unique-local
        return Space::privateNetwork;
    return Space::publicNetwork;
}

} // namespace

PrivateAddress::Space PrivateAddress::spaceOf(const QString& literal)
{
    if (literal.isEmpty() || literal.size() > 64)
        return Space::none;
    for (const QChar c : literal)
        if (c.unicode() >= 0x80)
            return Space::none;
    // IPv6 literals are the only hosts with a colon.
    if (literal.contains(u':')) {
        // The zone after '%' is cut off before parsing, since inet_pton takes only the bare
        // address.
        const QByteArray text = literal.section(u'%', 0, 0).toLatin1();
        unsigned char bytes[16];
        return inet_pton(AF_INET6, text.constData(), bytes) == 1 ? spaceOfIPv6(bytes) : Space::none;
    }
    // Numbers and dots only (decimal, octal with a leading 0, hexadecimal with 0x); inet_aton
    // would also stop at white space and take what stands before it.
    if (!literal.front().isDigit())
        return Space::none;
    // Only lower-case hex letters pass, because contains() lowers the text first; an upper-case
    // literal handed straight to spaceOf comes out as none.
    for (const QChar c : literal) {
        const char16_t unit = c.unicode();
        if (!((unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || unit == u'x' || unit == u'.'))
            return Space::none;
    }
    in_addr address{};
    if (inet_aton(literal.toLatin1().constData(), &address) == 0)
        return Space::none;
    // inet_aton stores the address in network order; ntohl gives the host-order value that the
    // masks compare.
    return spaceOfIPv4(ntohl(address.s_addr));
}

bool PrivateAddress::contains(const QString& host)
{
    QString name = host.toLower();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty())
        return false;
    // Loopback names are caught here, because spaceOf gives none for any name.
    if (name == u"localhost" || name.endsWith(u".localhost"))
        return true;
    const Space space = spaceOf(name);
    return space == Space::unspecified || space == Space::privateNetwork;
}

} // namespace Support
