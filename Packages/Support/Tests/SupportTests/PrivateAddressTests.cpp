/*
 * Checks PrivateAddress::contains against a table of host strings. The table covers private,
 * loopback, link-local, shared and unspecified IPv4 space at its edges, numeric forms a resolver
 * reads as IPv4, and IPv6 literals with brackets, zones and IPv4-mapped forms. It also covers
 * names, of which only the loopback ones count.
 */
#include "Support/PrivateAddress.h"

#include <QString>

#include <gtest/gtest.h>

using Support::PrivateAddress;

TEST(PrivateAddress, LiteralsOfPrivateSpaceAndLoopbackNames)
{
    struct Case {
        const char* host;
        bool isPrivate;
    };
    const Case cases[] = {
        // IPv4 private, loopback, link-local, shared and "this host" space, and their edges.
        {"127.0.0.1", true},       {"127.255.255.254", true}, {"0.0.0.0", true},
        {"10.0.0.5", true},        {"172.16.0.1", true},      {"172.31.255.255", true},
        {"172.32.0.1", false},     {"172.15.255.255", false}, {"192.168.1.2", true},
        {"169.254.169.254", true}, {"100.64.0.1", true},      {"100.127.255.255", true},
        {"100.128.0.1", false},    {"8.8.8.8", false},        {"1.1.1.1", false},
        // Forms the resolver reads as IPv4 addresses.
        {"127.1", true},           {"0x7f.1", true},          {"2130706433", true},
        {"0177.0.0.1", true},      {"134744072", false},
        // IPv6, bracketed or not, with a zone, and IPv4-mapped forms.
        {"::1", true},             {"[::1]", true},           {"::", true},
        {"fe80::1", true},         {"[fe80::1%eth0]", true},  {"febf::1", true},
        {"fec0::1", false},        {"fc00::1", true},         {"fd12:3456::1", true},
        {"[::ffff:192.168.1.2]", true}, {"::ffff:7f00:1", true}, {"[::ffff:8.8.8.8]", false},
        {"2a00:1450:4001::64", false}, {"::2", false},
        // Names: only the loopback ones.
        {"localhost", true},       {"LOCALHOST.", true},      {"x.localhost", true},
        {"localhost.example.com", false}, {"museum.example.com", false}, {"nas.local", false},
        {"router", false},         {"127.0.0.1.nip.io", false}, {"cafe", false},
        {"1.2.3.4.5", false},      {"", false},               {"[]", false},
    };
    // An empty host and an empty bracket pair are expected to be rejected, not treated as an
    // error.
    for (const Case& c : cases)
        EXPECT_EQ(PrivateAddress::contains(QString::fromLatin1(c.host)), c.isPrivate) << c.host;
}
