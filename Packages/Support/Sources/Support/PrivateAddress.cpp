#include "Support/PrivateAddress.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace Support {

namespace {

bool privateAddressIPv4(std::uint32_t address)
{
    const auto within = [address](std::uint32_t network, int prefix) {
        const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t(0) << (32 - prefix);
        return (address & mask) == network;
    };
    return within(0x00000000, 8)       // this host
        || within(0x7F000000, 8)       // loopback
        || within(0x0A000000, 8)       // RFC 1918
        || within(0xAC100000, 12)      //
        || within(0xC0A80000, 16)      //
        || within(0xA9FE0000, 16)      // link-local
        || within(0x64400000, 10);     // shared address space
}

bool privateAddressIPv6(const unsigned char (&bytes)[16])
{
    bool zeroPrefix = true; // the first 80 bits
    for (int i = 0; i < 10; ++i)
        zeroPrefix = zeroPrefix && bytes[i] == 0;
    if (zeroPrefix && bytes[10] == 0xFF && bytes[11] == 0xFF) // IPv4-mapped
        return privateAddressIPv4(std::uint32_t(bytes[12]) << 24 | std::uint32_t(bytes[13]) << 16 |
                           std::uint32_t(bytes[14]) << 8 | bytes[15]);
    const bool zeroUpTo15 = zeroPrefix && bytes[10] == 0 && bytes[11] == 0 && bytes[12] == 0 && bytes[13] == 0 &&
                      bytes[14] == 0;
    if (zeroUpTo15 && (bytes[15] == 0 || bytes[15] == 1)) // unspecified, loopback
        return true;
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) // link-local
        return true;
    return (bytes[0] & 0xFE) == 0xFC; // unique-local
}

} // namespace

bool PrivateAddress::contains(const QString& host)
{
    QString name = host.toLower();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty())
        return false;
    if (name == u"localhost" || name.endsWith(u".localhost"))
        return true;

    if (name.contains(u':')) {
        const qsizetype zone = name.indexOf(u'%');
        const QByteArray text = (zone < 0 ? name : name.left(zone)).toLatin1();
        unsigned char bytes[16];
        return inet_pton(AF_INET6, text.constData(), bytes) == 1 && privateAddressIPv6(bytes);
    }
    // inet_aton stops at white space and takes what stands before it; nothing of that kind here.
    for (const QChar c : name)
        if (!(c.isDigit() || c == u'.' || c == u'x' || (c >= u'a' && c <= u'f')))
            return false;
    in_addr address{};
    return inet_aton(name.toLatin1().constData(), &address) != 0 && privateAddressIPv4(ntohl(address.s_addr));
}

} // namespace Support
