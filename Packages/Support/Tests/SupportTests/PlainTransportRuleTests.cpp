#include "Support/PlainTransportRule.h"

#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

using Support::PlainTransportRule;

TEST(PlainTransportRule, AllowsOnlyPrivateHostsWithoutTLS)
{
    struct Case {
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", true},         {"192.168.1.20", true},      {"::1", true},
        {"[fe80::1]", true},         {"localhost", true},         {"LOCALHOST.", true},
        {"musicserver", true},       {"nas.local", true},         {"NAS.Local.", true},
        {"box.tail1234.ts.net", true}, {"Box.Tail1234.TS.NET.", true},
        {"music.example.com", false}, {"example.com.", false},     {"ts.net", false},
        {"local.example.com", false}, {"1.2.3.4.example.com", false}, {"", false},
        {"300.1.1.1", false},        {"a..local", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainTransportRule::allowsPlainTransport(QString::fromLatin1(c.host)), c.allowed)
            << c.host;
}

TEST(PlainTransportRule, JudgesOnlyPlainSchemes)
{
    EXPECT_FALSE(PlainTransportRule::permits(QUrl("http://music.example.com:8095")));
    EXPECT_FALSE(PlainTransportRule::permits(QUrl("WS://music.example.com/ws")));
    EXPECT_TRUE(PlainTransportRule::permits(QUrl("https://music.example.com")));
    EXPECT_TRUE(PlainTransportRule::permits(QUrl("wss://music.example.com/ws")));
    EXPECT_TRUE(PlainTransportRule::permits(QUrl("http://127.0.0.1:8095")));
    EXPECT_TRUE(PlainTransportRule::permits(QUrl("http://[::1]:8095/")));
}

TEST(PlainTransportRule, MagicDNSNamesNeedNonEmptyLabelsBeforeTheSuffix)
{
    struct Case {
        const char* host;
        bool magic;
    };
    const Case cases[] = {
        {"box.tail1234.ts.net", true}, {"BOX.Tail1234.TS.NET", true}, {"x.ts.net", true},
        {"[box.tail1234.ts.net]", true}, {"ts.net", false},          {".ts.net", false},
        {"..ts.net", false},           {"a..ts.net", false},         {".a.ts.net", false},
        {"x.ts.net.", false},          {"x.ts.network", false},      {"xts.net", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainTransportRule::isTailscaleMagicDNS(QString::fromLatin1(c.host)), c.magic) << c.host;
    // The suffix the names are judged by, as the messages quote it.
    EXPECT_EQ(PlainTransportRule::tailnetSuffix(), QStringLiteral(".ts.net"));
    // The transport rule itself still ignores one trailing dot.
    EXPECT_TRUE(PlainTransportRule::allowsPlainTransport(QStringLiteral("x.ts.net.")));
    EXPECT_FALSE(PlainTransportRule::allowsPlainTransport(QStringLiteral("a..ts.net")));
}
