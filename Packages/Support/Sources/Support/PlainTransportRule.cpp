// IP literals are read with the C library's own parsers (inet_aton, inet_pton), the ones the
// resolver applies to a host before it looks a name up, so a host counts by the address it is
// actually reached at.
#include "Support/PlainTransportRule.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace Support {

namespace {

using HostKind = PlainTransportRule::HostKind;

bool isPrivateIPv4(std::uint32_t address)
{
    struct Range {
        std::uint32_t network;
        int prefix;
    };
    static constexpr std::array<Range, 6> ranges{{
        {0x7F000000, 8},  // 127.0.0.0/8, loopback
        {0x0A000000, 8},  // 10.0.0.0/8
        {0xAC100000, 12}, // 172.16.0.0/12
        {0xC0A80000, 16}, // 192.168.0.0/16
        {0xA9FE0000, 16}, // 169.254.0.0/16, link-local
        {0x64400000, 10}, // 100.64.0.0/10, shared address space
    }};
    for (const Range& range : ranges) {
        const std::uint32_t mask = ~std::uint32_t(0) << (32 - range.prefix);
        if ((address & mask) == range.network)
            return true;
    }
    return false;
}

// The address the resolver reads from a numbers-and-dots host (one to four parts, each decimal,
// octal with a leading 0 or hexadecimal with 0x); none for anything else.
std::optional<std::uint32_t> numericIPv4(const QString& name)
{
    if (name.isEmpty() || name.size() > 64 || !name.front().isDigit())
        return std::nullopt;
    for (QChar c : name) {
        const char16_t unit = c.unicode();
        const bool allowed = (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || unit == u'x'
                             || unit == u'.';
        if (!allowed)
            return std::nullopt;
    }
    in_addr address{};
    if (inet_aton(name.toLatin1().constData(), &address) == 0)
        return std::nullopt;
    return ntohl(address.s_addr);
}

// An IPv6 literal (a zone after "%" is dropped): local for loopback, link-local, unique-local
// and IPv4-mapped private addresses; other for every other address and for text that is none.
HostKind ipv6Kind(const QString& name)
{
    const QString literal = name.section(u'%', 0, 0);
    for (QChar c : literal)
        if (c.unicode() >= 0x80)
            return HostKind::other;
    in6_addr address{};
    if (literal.size() > 64 || inet_pton(AF_INET6, literal.toLatin1().constData(), &address) != 1)
        return HostKind::other;
    const unsigned char* bytes = address.s6_addr;
    static constexpr std::array<unsigned char, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (std::equal(loopback.begin(), loopback.end(), bytes))
        return HostKind::local;
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) // fe80::/10
        return HostKind::local;
    if ((bytes[0] & 0xFE) == 0xFC) // fc00::/7
        return HostKind::local;
    static constexpr std::array<unsigned char, 12> mappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::equal(mappedPrefix.begin(), mappedPrefix.end(), bytes)) {
        const std::uint32_t v4 = std::uint32_t(bytes[12]) << 24 | std::uint32_t(bytes[13]) << 16
                                 | std::uint32_t(bytes[14]) << 8 | std::uint32_t(bytes[15]);
        return isPrivateIPv4(v4) ? HostKind::local : HostKind::other;
    }
    return HostKind::other;
}

// "[" and "]" trimmed from both ends, lower-cased.
QString bareHost(const QString& host)
{
    qsizetype begin = 0;
    qsizetype end = host.size();
    auto isBracket = [](QChar c) { return c == u'[' || c == u']'; };
    while (begin < end && isBracket(host[begin]))
        ++begin;
    while (end > begin && isBracket(host[end - 1]))
        --end;
    return host.mid(begin, end - begin).toLower();
}

} // namespace

const QString& PlainTransportRule::tailnetSuffix()
{
    static const QString suffix = QStringLiteral(".ts.net");
    return suffix;
}

PlainTransportRule::HostKind PlainTransportRule::kindOf(const QString& host)
{
    QString name = bareHost(host);
    if (name.isEmpty())
        return HostKind::other;
    // IPv6 literals are the only hosts with a colon.
    if (name.contains(u':'))
        return ipv6Kind(name);
    if (const std::optional<std::uint32_t> address = numericIPv4(name))
        return isPrivateIPv4(*address) ? HostKind::local : HostKind::other;

    // A name. One trailing dot (the DNS root) is ignored; numbers with a trailing dot are looked
    // up as a name, so they earn no trust from the address they spell.
    if (name.endsWith(u'.')) {
        name.chop(1);
        if (numericIPv4(name))
            return HostKind::other;
    }
    const QStringList labels = name.split(u'.', Qt::KeepEmptyParts);
    for (const QString& label : labels)
        if (label.isEmpty())
            return HostKind::other;
    const QString& last = labels.last();
    if (labels.size() == 1 || last == u"local" || last == u"localhost")
        return HostKind::local;
    // "<device>.<tailnet>.ts.net": two labels or more before the suffix.
    if (labels.size() >= 4 && name.endsWith(tailnetSuffix()))
        return HostKind::tailnet;
    return HostKind::other;
}

bool PlainTransportRule::allowsPlainTransport(const QString& host)
{
    return kindOf(host) != HostKind::other;
}

bool PlainTransportRule::isTailscaleMagicDNS(const QString& host)
{
    return kindOf(host) == HostKind::tailnet;
}

bool PlainTransportRule::permits(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"ws")
        return true;
    return allowsPlainTransport(url.host());
}

} // namespace Support
