/*
 * Tests the address parser and classifier from tables: parse must map each typed text to a URL
 * with the expected display text or to the expected Problem, a display text must parse back to the
 * same URL, every parsed URL must pass the plain-transport rule, and one host table ties parse,
 * security classification and the local and tailnet predicates together. The main case table feeds
 * three tests, so one added row is checked by all three. A last test feeds hostile text and checks
 * only that parse returns and that any URL it gives carries no user info, query or fragment.
 */
#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"
#include "MusicAssistantKit/Settings/MusicAssistantAddressSecurity.h"

#include "Support/PlainTransportRule.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using Problem = MusicAssistantAddressInput::Problem;

namespace {

// One row: the typed UTF-8 text and either the expected display text or the expected Problem.
struct AddressInputCase {
    const char* typed;
    std::variant<const char*, Problem> expected; // the URL's text, or the problem
};

// Every edge case of the address rules; "music.example.com" stands for a dotted name that is
// neither ".local" nor a VPN name.
const AddressInputCase addressInputCases[] = {
    {"", Problem::empty},
    {"   ", Problem::empty},
    {"\n\t \r\n", Problem::empty},
    {"nas", "http://nas:8095"},
    {"NAS.local", "http://nas.local:8095"},
    {"192.168.1.20", "http://192.168.1.20:8095"},
    {"203.0.113.5", "https://203.0.113.5"},
    {"  nas  ", "http://nas:8095"},
    {"music.example.com", "https://music.example.com"},
    {"music.example.com:8443", "https://music.example.com:8443"},
    {"http://music.example.com", Problem::httpsRequired},
    {"ws://music.example.com", Problem::httpsRequired},
    {"wss://music.example.com", "https://music.example.com"},
    {"HTTPS://Music.Example.COM/MA/", "https://music.example.com/MA"},
    {"WS://nas", "http://nas:8095"},
    {"ftp://nas", Problem::unsupportedScheme},
    {"h2p://nas", Problem::invalid},
    {"://nas", Problem::invalid},
    {"https://nas:8095/ma/?x=1#top", "https://nas:8095/ma"},
    {"http://nas/", "http://nas:8095"},
    {"nas//", "http://nas:8095/"},
    {"nas///", "http://nas:8095/"},
    {"nas/ma/", "http://nas:8095/ma"},
    {"nas/ma//", "http://nas:8095/ma"},
    {"nas#frag", "http://nas:8095"},
    {"nas?x=1", "http://nas:8095"},
    {"nas?x=a b", "http://nas:8095"},
    {"user:pw@nas", Problem::credentialsNotAllowed},
    {"http://user@nas", Problem::credentialsNotAllowed},
    {"nas/a@b", "http://nas:8095/a@b"},
    {"[::1]", "http://[::1]:8095"},
    {"[fe80::1]:9000", "http://[fe80::1]:9000"},
    {"fe80::1", Problem::invalid},
    {"[::1", Problem::invalid},
    {"[::1]x", Problem::invalid},
    {"[1.2.3.4]", Problem::invalid},
    {"[]", Problem::invalid},
    {"[::1]:", Problem::invalid},
    {"nas:", Problem::invalid},
    {"nas:0", Problem::invalid},
    {"nas:65536", Problem::invalid},
    {"nas:80a", Problem::invalid},
    {"nas:8 095", Problem::invalid},
    {"nas:65535", "http://nas:65535"},
    {"nas:99999999999999999999", Problem::invalid},
    {".nas", Problem::invalid},
    {"-nas", Problem::invalid},
    {"na s", Problem::invalid},
    {"\xc3\xb1" "as", Problem::invalid},
    {"my_nas", "http://my_nas:8095"},
    {"a..local", Problem::invalid},
    {"nas.tail1234.ts.net", "http://nas.tail1234.ts.net:8095"},
    {"http://nas.tail1234.ts.net", "http://nas.tail1234.ts.net:8095"},
    {"https://nas.tail1234.ts.net", "https://nas.tail1234.ts.net"},
    {"ts.net", "https://ts.net"},
    {"http://ts.net", Problem::httpsRequired},
    {".ts.net", Problem::invalid},
    {"a..ts.net", Problem::invalid},
    {"[", Problem::invalid},
    {"]:", Problem::invalid},
    {"@", Problem::credentialsNotAllowed},
    {"%", Problem::invalid},
    {"://", Problem::invalid},
    {"http://", Problem::invalid},
    {"nas/%zz", Problem::invalid},
};

// Renders either alternative as a string so failure messages show the URL or the problem;
// comparing two results through it also compares Problem values by their int.
std::string addressInputShow(const std::variant<QUrl, Problem>& result)
{
    // FullyEncoded shows percent-escapes as stored, so a failure prints exactly what the URL
    // holds.
    if (const QUrl* url = std::get_if<QUrl>(&result))
        return url->toString(QUrl::FullyEncoded).toStdString();
    return "problem " + std::to_string(int(std::get<Problem>(result)));
}

} // namespace

TEST(AddressInput, ParsesEveryEdgeCase)
{
    // All rows run in one test; an EXPECT failure reports the typed text and goes on, but an
    // ASSERT failure ends the loop and skips the rows after it.
    for (const AddressInputCase& c : addressInputCases) {
        // fromUtf8 turns the row's byte pair for a non-ASCII letter into one character before
        // parsing.
        const auto result = MusicAssistantAddressInput::parse(QString::fromUtf8(c.typed));
        if (const char* const* url = std::get_if<const char*>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<QUrl>(result)) << c.typed << " → " << addressInputShow(result);
            EXPECT_EQ(MusicAssistantAddressInput::displayText(std::get<QUrl>(result)), QString::fromLatin1(*url)) << c.typed;
        } else {
            // Both sides go through addressInputShow, so a URL where a Problem was expected prints
            // as its text instead of throwing from a variant access.
            EXPECT_EQ(addressInputShow(result), addressInputShow(std::get<Problem>(c.expected))) << c.typed;
        }
    }
}

// What the address field shows for a parsed URL parses back to the same URL, so an address
// stored and shown again is not changed by the next commit. The parser keeps some characters of
// a path as given but shows them percent-encoded; their encoded form then reads differently.
TEST(AddressInput, DisplayTextParsesBackToTheSameURL)
{
    // Extra texts with noncharacters, a lone surrogate, a non-ASCII letter and percent-escapes,
    // whose encoded display form differs from what was typed.
    QStringList texts{QStringLiteral("1/") + QChar(0xFFFF),
                      QStringLiteral("nas/") + QChar(0xFFFE) + QStringLiteral("x"),
                      QStringLiteral("nas/") + QChar(0xD800),
                      QStringLiteral("nas/caf\u00e9"),
                      QStringLiteral("nas/a%2Fb"),
                      QStringLiteral("nas/%41")};
    // Every table row is added as well; rows giving a Problem are skipped below.
    for (const AddressInputCase& c : addressInputCases)
        texts.append(QString::fromUtf8(c.typed));
    for (const QString& text : texts) {
        const auto result = MusicAssistantAddressInput::parse(text);
        const QUrl* url = std::get_if<QUrl>(&result);
        // A lone "/" path is dropped when typed again, by the rules.
        if (!url || url->path() == u"/")
            continue;
        // The round trip must give an equal QUrl, not just equal text.
        const auto again = MusicAssistantAddressInput::parse(MusicAssistantAddressInput::displayText(*url));
        // ASSERT ends the test at the first display text that no longer parses, before std::get
        // would throw.
        ASSERT_TRUE(std::holds_alternative<QUrl>(again)) << text.toStdString();
        EXPECT_EQ(std::get<QUrl>(again), *url) << text.toStdString();
    }
}

// The address rules and the transports' plain-transport rule agree: every plain http address
// that parse gives is one the transports will reach.
TEST(AddressInput, PlainAddressesAreAdmittedByTheTransportRule)
{
    // Counts plain http results so the test cannot pass when parse gives no http URLs at all; more
    // than 10 of the table's rows must come out plain.
    int plain = 0;
    for (const AddressInputCase& c : addressInputCases) {
        const auto result = MusicAssistantAddressInput::parse(QString::fromUtf8(c.typed));
        if (const QUrl* url = std::get_if<QUrl>(&result)) {
            EXPECT_TRUE(Support::PlainTransportRule::permits(*url)) << c.typed;
            // The bool comparison adds 0 or 1.
            plain += url->scheme() == u"http";
        }
    }
    EXPECT_GT(plain, 10);
}

TEST(AddressInput, ProblemMessages)
{
    // The messages are matched word for word, so a change to the user-visible wording has to be
    // made here too.
    EXPECT_EQ(MusicAssistantAddressInput::message(Problem::empty), "Enter the server's address.");
    EXPECT_EQ(MusicAssistantAddressInput::message(Problem::invalid), "That address isn't valid.");
    EXPECT_EQ(MusicAssistantAddressInput::message(Problem::unsupportedScheme), "Use an http or https address.");
    EXPECT_EQ(MusicAssistantAddressInput::message(Problem::credentialsNotAllowed),
              "Don't put a user name or password in the address.");
    EXPECT_EQ(MusicAssistantAddressInput::message(Problem::httpsRequired),
              "Use https for this address; plain http works only on the local network or Tailscale.");
    // Also pins constants the tables rely on: 8095 is the port appended to plain addresses and
    // ".ts.net" the tailnet suffix.
    EXPECT_EQ(MusicAssistantAddressInput::defaultPort(), 8095);
    EXPECT_EQ(MusicAssistantAddressInput::tailnetSuffix(), ".ts.net");
    EXPECT_EQ(MusicAssistantAddressInput::homeAssistantHost(), "homeassistant.local");
}

TEST(AddressInput, HostTests)
{
    // Checks the two host predicates directly on host strings, including bracketed and uppercase
    // forms.
    struct AddressHostCase {
        const char* host;
        bool local;
        bool tailnet;
    };
    const AddressHostCase cases[] = {
        {"", false, false},
        {"[fe80::1]", true, false},
        {"10.0.0.256", false, false},
        {"10.0.0.1", true, false},
        {"203.0.113.5", false, false},
        {"1.2.3.", false, false},
        {"printer", true, false},
        {"a.b", false, false},
        {"NAS.LOCAL", true, false},
        {"nas.tail1234.ts.net", false, true},
        {"[NAS.TAIL1234.TS.NET]", false, true},
        {".ts.net", false, false},
        {"ts.net", false, false},
        {"a..ts.net", false, false},
    };
    for (const AddressHostCase& c : cases) {
        EXPECT_EQ(MusicAssistantAddressInput::isLocalHost(QString::fromLatin1(c.host)), c.local) << c.host;
        EXPECT_EQ(MusicAssistantAddressInput::isTailscaleMagicDNS(QString::fromLatin1(c.host)), c.tailnet) << c.host;
    }
}

// One rule decides for every host: what the address field makes of it, how a plain address to
// it is classified, and whether the transports reach that address without TLS.
TEST(AddressInput, OneRuleForEveryHost)
{
    using Security = MusicAssistantAddressSecurity;
    // Each host has its expected parse result and the class expected for a plain http or ws URL to
    // it.
    struct Case {
        const char* host;
        std::variant<const char*, Problem> parsed; // the URL's text, or the problem
        Security::Value plain;                     // the class of "http://" + host
    };
    const Case cases[] = {
        // Public IP literals need TLS in every spelling; without a scheme they get https.
        {"8.8.8.8", "https://8.8.8.8", Security::requiresTLS},
        {"[::ffff:8.8.8.8]", "https://[::ffff:8.8.8.8]", Security::requiresTLS},
        {"[2a00:1450:4001::64]", "https://[2a00:1450:4001::64]", Security::requiresTLS},
        {"134744072", "https://8.8.8.8", Security::requiresTLS},
        {"172.32.0.1", "https://172.32.0.1", Security::requiresTLS},
        // Private ones may stay plain, also when the URL parser rewrites their spelling.
        {"10.0.0.5", "http://10.0.0.5:8095", Security::local},
        {"[::ffff:192.168.1.2]", "http://[::ffff:192.168.1.2]:8095", Security::local},
        {"100.64.0.1", "http://100.64.0.1:8095", Security::local},
        {"169.254.3.4", "http://169.254.3.4:8095", Security::local},
        {"[fd00::5]", "http://[fd00::5]:8095", Security::local},
        {"0x7f.1", "http://127.0.0.1:8095", Security::local},
        {"2130706433", "http://127.0.0.1:8095", Security::local},
        // Names: single labels, ".local", loopback names and VPN device names, one trailing dot
        // ignored; nothing else.
        {"printer", "http://printer:8095", Security::local},
        {"localhost.", "http://localhost.:8095", Security::local},
        {"x.localhost", "http://x.localhost:8095", Security::local},
        {"evil.local.", "http://evil.local.:8095", Security::local},
        {"a..local", Problem::invalid, Security::requiresTLS},
        {"a.b.ts.net", "http://a.b.ts.net:8095", Security::tailnet},
        {"evil.ts.net", "https://evil.ts.net", Security::requiresTLS},
        {"127.0.0.1.nip.io", "https://127.0.0.1.nip.io", Security::requiresTLS},
        {"music.example.com", "https://music.example.com", Security::requiresTLS},
        // The address field refuses both; a URL holding them reaches "evil.com.local" (decoded,
        // a ".local" name) and "evil.com".
        {"evil.com%2elocal", Problem::invalid, Security::local},
        {"user@evil.com", Problem::credentialsNotAllowed, Security::requiresTLS},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the host to every failure in this iteration, including those in the
        // inner scheme loop.
        SCOPED_TRACE(c.host);
        const QString host = QString::fromLatin1(c.host);
        const auto parsed = MusicAssistantAddressInput::parse(host);
        if (const char* const* url = std::get_if<const char*>(&c.parsed)) {
            ASSERT_TRUE(std::holds_alternative<QUrl>(parsed)) << addressInputShow(parsed);
            EXPECT_EQ(MusicAssistantAddressInput::displayText(std::get<QUrl>(parsed)), QString::fromLatin1(*url));
            // A parsed URL must be reachable by the transports whatever scheme parse chose, http
            // or https.
            EXPECT_TRUE(Support::PlainTransportRule::permits(std::get<QUrl>(parsed)));
        } else {
            EXPECT_EQ(addressInputShow(parsed), addressInputShow(std::get<Problem>(c.parsed)));
        }
        // Both plain schemes must give the same class and the same answers.
        for (const char* scheme : {"http://", "ws://"}) {
            const QUrl plain(QString::fromLatin1(scheme) + host);
            EXPECT_EQ(MusicAssistantAddressSecurity::classify(plain), c.plain) << scheme;
            // The transport rule must admit exactly those plain URLs not classed requiresTLS.
            EXPECT_EQ(Support::PlainTransportRule::permits(plain), c.plain != Security::requiresTLS) << scheme;
            // The predicates get plain.host(), the host as QUrl holds it, so they must agree with
            // classify on that same string.
            EXPECT_EQ(MusicAssistantAddressInput::isLocalHost(plain.host()), c.plain == Security::local);
            EXPECT_EQ(MusicAssistantAddressInput::isTailscaleMagicDNS(plain.host()), c.plain == Security::tailnet);
        }
    }
}

TEST(AddressInput, ClassifiesSecurity)
{
    struct AddressSecurityCase {
        const char* url;
        MusicAssistantAddressSecurity::Value security;
    };
    // https and wss must be encrypted whatever the host, even a local one; plain schemes are
    // classed by host; a relative URL with no host must fall to requiresTLS.
    const AddressSecurityCase cases[] = {
        {"wss://music.example.com", MusicAssistantAddressSecurity::encrypted},
        {"https://10.0.0.2", MusicAssistantAddressSecurity::encrypted},
        {"HTTPS://nas", MusicAssistantAddressSecurity::encrypted},
        {"http://10.0.0.2", MusicAssistantAddressSecurity::local},
        {"http://[fe80::1]:8095", MusicAssistantAddressSecurity::local},
        {"ws://nas.local", MusicAssistantAddressSecurity::local},
        {"http://nas.tail1234.ts.net:8095", MusicAssistantAddressSecurity::tailnet},
        {"http://music.example.com", MusicAssistantAddressSecurity::requiresTLS},
        {"http://ts.net", MusicAssistantAddressSecurity::requiresTLS},
        {"relative/path", MusicAssistantAddressSecurity::requiresTLS},
    };
    for (const AddressSecurityCase& c : cases)
        EXPECT_EQ(MusicAssistantAddressSecurity::classify(QUrl(QString::fromLatin1(c.url))), c.security) << c.url;
}

TEST(AddressInput, HostileTextNeverThrows)
{
    // A 10000-character text and every control character below 0x20 test length and
    // control-character handling.
    QString longText(10000, u'a');
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    // Lone surrogates, nested brackets, bare colons, bare percent signs, two schemes and an
    // escaped port each reach a different parsing step.
    const QString texts[] = {longText,
                             QStringLiteral("http://") + longText,
                             longText + QStringLiteral(".local"),
                             controls,
                             QStringLiteral("nas") + QChar(0xD800),
                             QString(QChar(0xDC00)) + QStringLiteral("://nas"),
                             QStringLiteral("[[[[]]]]"),
                             QStringLiteral("::::"),
                             QStringLiteral("%%://%%"),
                             QStringLiteral("a://b://c"),
                             QStringLiteral("nas:%38%30")};
    // No Problem is expected; a throw from parse fails the test by itself.
    for (const QString& text : texts) {
        const auto result = MusicAssistantAddressInput::parse(text);
        if (const QUrl* url = std::get_if<QUrl>(&result)) {
            EXPECT_TRUE(url->userInfo().isEmpty());
            EXPECT_FALSE(url->hasQuery());
            EXPECT_FALSE(url->hasFragment());
        }
    }
}
