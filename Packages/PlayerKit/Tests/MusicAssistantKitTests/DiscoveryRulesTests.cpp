// The discovery rules over what devices on the LAN announce: service types, the port rule, the
// base URL of an announced host and the host of a TXT record, with the odd inputs any device may
// send.
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredServer.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscovery.h"
#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include "DiscoveryTesting.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
namespace Rules = MusicAssistantKit::MusicAssistantDiscovery;

namespace {

// One row of the base-URL table: id labels the row in SCOPED_TRACE, an absent port leaves baseURL
// to pick one, and an absent expected means baseURL must return none.
struct BaseURLRulesCase {
    const char* id;
    QString host;
    std::optional<int> port;
    std::optional<QString> expected; // none: no URL
};

// What every URL the rule gives must satisfy, whatever came in.
void expectCleanDiscoveryURL(const QUrl& url)
{
    EXPECT_EQ(url.scheme(), u"http");
    EXPECT_GE(url.port(), 1);
    EXPECT_LE(url.port(), 65535);
    EXPECT_TRUE(url.path().isEmpty());
    EXPECT_TRUE(MusicAssistantAddressInput::isLocalHost(url.host())) << url.host().toStdString();
}

} // namespace

TEST(DiscoveryRules, ServiceTypesAndWellKnownHost)
{
    // The types are compared as an ordered list, so a change of order also fails.
    EXPECT_EQ(Rules::serviceTypes(), (QStringList{QStringLiteral("_home-assistant._tcp"), QStringLiteral("_music-assistant._tcp"),
                                                  QStringLiteral("_sendspin-server._tcp")}));
    EXPECT_EQ(Rules::wellKnownHosts(), QStringList{QStringLiteral("homeassistant.local")});
}

TEST(DiscoveryRules, PortAndTXTRulesMatchTheTypeExactly)
{
    // Only _music-assistant._tcp with a port present yields that port; the home-assistant and
    // sendspin ports are never used, and the capitalized "_Music-Assistant" shows the type must
    // match exactly.
    EXPECT_EQ(Rules::portForServiceType(QStringLiteral("_home-assistant._tcp"), 8123), std::nullopt);
    EXPECT_EQ(Rules::portForServiceType(QStringLiteral("_music-assistant._tcp"), std::nullopt), std::nullopt);
    EXPECT_EQ(Rules::portForServiceType(QStringLiteral("_music-assistant._tcp"), 8095), 8095);
    EXPECT_EQ(Rules::portForServiceType(QStringLiteral("_Music-Assistant._tcp"), 8095), std::nullopt);
    EXPECT_EQ(Rules::portForServiceType(QStringLiteral("_sendspin-server._tcp"), 8927), std::nullopt);
    // Only the exact home-assistant type reads its host from TXT; "_TCP" in capitals does not.
    EXPECT_TRUE(Rules::readsHostFromTXT(QStringLiteral("_home-assistant._tcp")));
    EXPECT_FALSE(Rules::readsHostFromTXT(QStringLiteral("_home-assistant._TCP")));
    EXPECT_FALSE(Rules::readsHostFromTXT(QStringLiteral("_music-assistant._tcp")));
}

TEST(DiscoveryRules, BaseURLOfAnnouncedHosts)
{
    // " NAS. " shows trimming, lower-casing and dropping one final dot, with no port giving 8095.
    // IPv6 literals come out bracketed, and zones are refused. Public names are refused while
    // .local names are kept. Ports 0, -1 and 65536 are refused and 65535 is kept. Any host that
    // would add a path, user information, a query or a fragment gives none, as do full-width dots
    // that IDNA turns into a public name.
    const QList<BaseURLRulesCase> cases = {
        {"single label, blanks, capitals, final dot", QStringLiteral(" NAS. "), std::nullopt, QStringLiteral("http://nas:8095")},
        {"IPv6 literal", QStringLiteral("fe80::1"), 8095, QStringLiteral("http://[fe80::1]:8095")},
        {"IPv6 literal in brackets", QStringLiteral("[fe80::1]"), 8095, QStringLiteral("http://[fe80::1]:8095")},
        {"IPv6 zone", QStringLiteral("fe80::1%en0"), 8095, std::nullopt},
        {"IPv6 zone in brackets", QStringLiteral("[fe80::1%en0]"), 8095, std::nullopt},
        {"public name", QStringLiteral("a.example.com"), std::nullopt, std::nullopt},
        {".local name with final dot", QStringLiteral("Living-Room.local."), std::nullopt, QStringLiteral("http://living-room.local:8095")},
        {"IPv4 with its port", QStringLiteral("192.168.1.5"), 8123, QStringLiteral("http://192.168.1.5:8123")},
        {"port 0", QStringLiteral("nas"), 0, std::nullopt},
        {"port 65536", QStringLiteral("nas"), 65536, std::nullopt},
        {"negative port", QStringLiteral("nas"), -1, std::nullopt},
        {"port 65535", QStringLiteral("nas"), 65535, QStringLiteral("http://nas:65535")},
        {"empty", QString(), std::nullopt, std::nullopt},
        {"blanks only", QStringLiteral(" \n\t"), std::nullopt, std::nullopt},
        {"empty brackets", QStringLiteral("[]"), std::nullopt, std::nullopt},
        {"a dot", QStringLiteral("."), std::nullopt, std::nullopt},
        {"two final dots", QStringLiteral("nas.."), std::nullopt, std::nullopt},
        {"blank inside", QStringLiteral("my nas"), std::nullopt, std::nullopt},
        {"a path in the host", QStringLiteral("nas/evil"), std::nullopt, std::nullopt},
        {"user information", QStringLiteral("user@nas"), std::nullopt, std::nullopt},
        {"a query", QStringLiteral("nas?x=1"), std::nullopt, std::nullopt},
        {"a fragment", QStringLiteral("nas#x"), std::nullopt, std::nullopt},
        {"full-width dots that IDNA maps to a public name", QStringLiteral("nas\uFF0Eexample\uFF0Ecom"), std::nullopt, std::nullopt},
        {"long public name", QStringLiteral("a.").repeated(500) + QStringLiteral("com"), std::nullopt, std::nullopt},
    };
    for (const BaseURLRulesCase& row : cases) {
        SCOPED_TRACE(row.id);
        std::optional<QUrl> url;
        // A bad host must give none rather than throw; the has_value check comes first so a
        // mismatch prints the URL that was found.
        EXPECT_NO_THROW(url = Rules::baseURL({row.host, row.port}));
        ASSERT_EQ(url.has_value(), row.expected.has_value()) << (url ? url->toString().toStdString() : "none");
        if (!url)
            continue;
        EXPECT_EQ(url->toString(), *row.expected);
        // A matching URL must still pass the general checks, not just equal the expected text.
        expectCleanDiscoveryURL(*url);
    }
}

TEST(DiscoveryRules, OddHostsGiveACleanURLOrNone)
{
    // These hosts have no expected value: non-ASCII names, a 1000-character label, nested
    // brackets, a bare "xn--", a host with a port, an IPv4-mapped IPv6 address, a NUL and a
    // zero-width space need only give a URL that passes the checks, or none, without throwing.
    const QList<QString> hosts = {QStringLiteral("K\u00FCche"), QString(1000, u'a'), QStringLiteral("\u00E9.local."),
                                  QStringLiteral("[[nas]]"), QStringLiteral("xn--"), QStringLiteral("nas:8095"),
                                  QStringLiteral("::ffff:192.168.1.1"), QStringLiteral("\u0000nas"), QStringLiteral("n\u200Bas")};
    for (const QString& host : hosts) {
        // left(40) keeps the trace short for the 1000-character host.
        SCOPED_TRACE(host.left(40).toStdString());
        std::optional<QUrl> url;
        EXPECT_NO_THROW(url = Rules::baseURL({host, std::nullopt}));
        if (url)
            expectCleanDiscoveryURL(*url);
    }
}

TEST(DiscoveryRules, HostFromTXTRecords)
{
    struct TXTRulesCase {
        const char* id;
        QHash<QString, QString> txt;
        std::optional<QString> expected;
    };
    const QList<TXTRulesCase> cases = {
        {"internal public, base local",
         {{QStringLiteral("internal_url"), QStringLiteral("http://a.example.com:8123")},
          {QStringLiteral("base_url"), QStringLiteral("http://192.168.1.5:8123")}},
         QStringLiteral("192.168.1.5")},
        {"base IPv6 without brackets", {{QStringLiteral("base_url"), QStringLiteral("http://[fe80::2]:8123")}}, QStringLiteral("fe80::2")},
        {"internal not a URL falls through",
         {{QStringLiteral("internal_url"), QStringLiteral("not a url")}, {QStringLiteral("base_url"), QStringLiteral("http://nas:8123")}},
         QStringLiteral("nas")},
        {"internal wins",
         {{QStringLiteral("internal_url"), QStringLiteral("http://homeassistant.local:8123")},
          {QStringLiteral("base_url"), QStringLiteral("http://192.168.1.5:8123")}},
         QStringLiteral("homeassistant.local")},
        {"no host", {{QStringLiteral("internal_url"), QStringLiteral("http://:8123")}}, std::nullopt},
        {"public only", {{QStringLiteral("base_url"), QStringLiteral("https://ha.example.com")}}, std::nullopt},
        {"neither key", {{QStringLiteral("version"), QStringLiteral("2024.1")}}, std::nullopt},
        {"empty record", {}, std::nullopt},
    };
    for (const TXTRulesCase& row : cases) {
        SCOPED_TRACE(row.id);
        std::optional<QString> host;
        EXPECT_NO_THROW(host = Rules::hostFromTXT(row.txt));
        EXPECT_EQ(host, row.expected);
    }
}

TEST(DiscoveryRules, DiscoveredServerNamesAndRedacts)
{
    // displayName trims " Den " to "Den"; the generic name "Music Assistant" falls back to the
    // URL's host, "nas".
    const MusicAssistantDiscoveredServer named{QStringLiteral("id1"), QUrl(QStringLiteral("http://nas:8095")), QStringLiteral(" Den ")};
    const MusicAssistantDiscoveredServer generic{QStringLiteral("id1"), QUrl(QStringLiteral("http://nas:8095")),
                                                 QStringLiteral("Music Assistant")};
    EXPECT_EQ(named.displayName(), u"Den");
    EXPECT_EQ(generic.displayName(), u"nas");
    // With the same id and URL but different names, the two compare unequal and hash differently,
    // so the name takes part in both.
    EXPECT_NE(named, generic);
    EXPECT_NE(qHash(named), qHash(generic));

    QString printed;
    // A bare host prints only its redacted form too, so neither value shows the name or the port.
    QDebug(&printed) << named << MusicAssistantDiscoveredHost{QStringLiteral("nas"), 8095};
    EXPECT_EQ(printed.trimmed(), u"MusicAssistantDiscoveredServer(redacted) MusicAssistantDiscoveredHost(redacted)");
}
