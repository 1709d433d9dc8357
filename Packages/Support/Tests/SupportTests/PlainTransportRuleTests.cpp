/*
 * Checks how PlainTransportRule sorts hosts into local, tailnet and other, and that
 * allowsPlainTransport and isTailscaleMagicDNS agree with that kind in every case. permits() is
 * checked on URLs: a plain scheme to a public host is refused, whatever the scheme's case. A
 * separate table checks that a magic DNS name needs two non-empty labels before the suffix, and
 * that tailnetSuffix() returns the suffix used in the messages.
 */
#include "Support/PlainTransportRule.h"

#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

using Support::PlainTransportRule;

TEST(PlainTransportRule, AllowsOnlyPrivateHostsWithoutTLS)
{
    using Kind = PlainTransportRule::HostKind;
    struct Case {
        const char* host;
        Kind kind;
    };
    // The table covers four groups. Private IPv4 ranges appear at and just past their edges.
    // Numeric forms a resolver also accepts appear too: a single number, hex or octal parts, and
    // fewer than four parts. Then come IPv6 literals, bare or bracketed or with a zone, and names.
    // An out-of-range part such as 300 or 256 makes the host other, not a wrapped address. Among
    // names, localhost and its subdomains, single-label names and names ending in local count as
    // local, in any case and with a trailing dot; local or localhost anywhere earlier in the name
    // does not count.
    const Case cases[] = {
        // Private IPv4 literals, each range at its edges.
        {"127.0.0.1", Kind::local},        {"127.255.255.255", Kind::local}, {"10.0.0.5", Kind::local},
        {"172.16.0.1", Kind::local},       {"172.31.255.255", Kind::local},  {"172.32.0.1", Kind::other},
        {"172.15.255.255", Kind::other},   {"192.168.1.20", Kind::local},    {"192.169.0.1", Kind::other},
        {"169.254.10.1", Kind::local},     {"100.64.0.1", Kind::local},      {"100.127.255.255", Kind::local},
        {"100.128.0.1", Kind::other},      {"100.63.255.255", Kind::other},
        // Public ones, and the forms the resolver also reads as numbers.
        {"8.8.8.8", Kind::other},          {"203.0.113.5", Kind::other},     {"0.0.0.0", Kind::other},
        {"2130706433", Kind::local},       {"134744072", Kind::other},       {"0x7f.1", Kind::local},
        {"0X7F.0.0.1", Kind::local},       {"0177.0.0.1", Kind::local},      {"127.1", Kind::local},
        {"0x8080808", Kind::other},        {"300.1.1.1", Kind::other},       {"10.0.0.256", Kind::other},
        // With a trailing dot numbers are a name to look up, not an address.
        {"127.0.0.1.", Kind::other},       {"2130706433.", Kind::other},
        // IPv6: loopback, link-local, unique-local and mapped private addresses only.
        {"::1", Kind::local},              {"[::1]", Kind::local},           {"[fe80::1]", Kind::local},
        {"febf::1", Kind::local},          {"fec0::1", Kind::other},         {"fd12:3456::1", Kind::local},
        {"fc00::1", Kind::local},          {"[::ffff:192.168.1.2]", Kind::local},
        {"::ffff:127.0.0.1", Kind::local}, {"[::ffff:8.8.8.8]", Kind::other}, {"2a00:1450:4001::64", Kind::other},
        {"::", Kind::other},               {"fe80::1%eth0", Kind::local},    {"::1::2", Kind::other},
        {"[fe80::zz]", Kind::other},
        // Names.
        {"localhost", Kind::local},        {"LOCALHOST.", Kind::local},      {"x.localhost", Kind::local},
        {"musicserver", Kind::local},      {"nas.local", Kind::local},       {"NAS.Local.", Kind::local},
        {"box.tail1234.ts.net", Kind::tailnet}, {"Box.Tail1234.TS.NET.", Kind::tailnet},
        {"x.ts.net", Kind::other},         {"ts.net", Kind::other},          {"music.example.com", Kind::other},
        {"example.com.", Kind::other},     {"local.example.com", Kind::other}, {"1.2.3.4.example.com", Kind::other},
        {"127.0.0.1.nip.io", Kind::other}, {"localhost.example.com", Kind::other},
        // Malformed.
        {"", Kind::other},                 {".", Kind::other},               {"a..local", Kind::other},
        {".local", Kind::other},           {"nas..", Kind::other},           {"evil.com%2elocal", Kind::other},
    };
    // Each host is judged three ways so the helpers cannot drift apart: allowsPlainTransport holds
    // for local and tailnet, and isTailscaleMagicDNS holds only for tailnet.
    for (const Case& c : cases) {
        const QString host = QString::fromLatin1(c.host);
        EXPECT_EQ(PlainTransportRule::kindOf(host), c.kind) << c.host;
        EXPECT_EQ(PlainTransportRule::allowsPlainTransport(host), c.kind != Kind::other) << c.host;
        EXPECT_EQ(PlainTransportRule::isTailscaleMagicDNS(host), c.kind == Kind::tailnet) << c.host;
    }
}

// Only http and ws are judged. With these schemes a public host is refused, while https and wss
// pass for the same host; loopback literals, bracketed IPv6 included, may keep a plain scheme.
TEST(PlainTransportRule, JudgesOnlyPlainSchemes)
{
    EXPECT_FALSE(PlainTransportRule::permits(QUrl("http://music.example.com:8095")));
    EXPECT_FALSE(PlainTransportRule::permits(QUrl("WS://music.example.com/ws")));
    EXPECT_TRUE(PlainTransportRule::permits(QUrl("https://music.example.com")));
    EXPECT_TRUE(PlainTransportRule::permits(QUrl("wss://music.example.com/ws")));
    EXPECT_TRUE(PlainTransportRule::permits(QUrl("http://127.0.0.1:8095")));
    EXPECT_TRUE(PlainTransportRule::permits(QUrl("http://[::1]:8095/")));
}

TEST(PlainTransportRule, MagicDNSNamesNeedTwoLabelsBeforeTheSuffix)
{
    struct Case {
        const char* host;
        bool magic;
    };
    // x.ts.net has one label before the suffix, and a..ts.net and .a.ts.net contain an empty
    // label. a.bts.net and a.b.ts.network do not end in the suffix at a label boundary. Brackets,
    // upper case and a trailing dot are accepted.
    const Case cases[] = {
        {"box.tail1234.ts.net", true}, {"BOX.Tail1234.TS.NET", true}, {"a.b.ts.net", true},
        {"[box.tail1234.ts.net]", true}, {"a.b.ts.net.", true},      {"x.ts.net", false},
        {"ts.net", false},             {".ts.net", false},           {"..ts.net", false},
        {"a..ts.net", false},          {".a.ts.net", false},         {"a.b.ts.network", false},
        {"a.bts.net", false},          {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainTransportRule::isTailscaleMagicDNS(QString::fromLatin1(c.host)), c.magic) << c.host;
    // The suffix the names are judged by, as the messages quote it.
    EXPECT_EQ(PlainTransportRule::tailnetSuffix(), QStringLiteral(".ts.net"));
}
