// The Sendspin endpoint address, the hello of a configuration, its redaction and the identity.
#include "Printing.h"
#include "SendspinKit/SendspinConnectionConfiguration.h"
#include "SendspinKit/SendspinIdentity.h"
#include "Support/InMemoryDefaults.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QRegularExpression>

using namespace SendspinKit;
using namespace Qt::StringLiterals;

namespace {

// Builds a configuration whose fields are all fixed except the base URL, so each test varies only
// what it checks. The aggregate order must match the struct's member order.
SendspinConnectionConfiguration configuration(QUrl baseURL = QUrl(u"http://h:8095"_s))
{
    return {std::move(baseURL), u"SECRET-TOKEN-123"_s, u"tavlen-x"_s, u"Tavlen (box)"_s,
            {u"Tavlen"_s, u"Tavlen"_s, u"1.0"_s}, {u"pcm"_s, 2, 48000, 16}, 1048576, 300, 150};
}

// One row of the URL table: id names the generated test, base is the input URL and expected is the
// fully encoded result.
struct URLCase {
    const char* id;
    const char* base;
    const char* expected;
};

class SendspinURL : public testing::TestWithParam<URLCase> {};

TEST_P(SendspinURL, isBuiltFromTheBaseURL)
{
    // Comparing the FullyEncoded form keeps percent escapes as written, so a%20b and a%2Fb stay
    // distinguishable from their decoded characters in the expected strings.
    const QUrl url = configuration(QUrl(QString::fromUtf8(GetParam().base))).sendspinURL();
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(GetParam().expected));
}

// http becomes ws and https becomes wss in any letter case; every other scheme, including none,
// becomes ws. One trailing slash is dropped before "/sendspin" is appended, even when the path
// already ends in sendspin. Userinfo, host, port and fragment are kept, but the query is dropped:
// "/a%20b?q=1#f" becomes "/a%20b/sendspin#f".
INSTANTIATE_TEST_SUITE_P(Table, SendspinURL, testing::Values(
    URLCase{"httpWithPort", "http://h:8095", "ws://h:8095/sendspin"},
    URLCase{"httpsTrailingSlash", "https://h/ma/", "wss://h/ma/sendspin"},
    URLCase{"onlyOneSlashRemoved", "https://h/ma//", "wss://h/ma//sendspin"},
    URLCase{"rootPath", "https://h/", "wss://h/sendspin"},
    URLCase{"httpsCapitals", "HTTPS://h", "wss://h/sendspin"},
    URLCase{"wssCapitals", "WSS://h", "wss://h/sendspin"},
    URLCase{"ws", "ws://h", "ws://h/sendspin"},
    URLCase{"otherScheme", "ftp://h", "ws://h/sendspin"},
    URLCase{"noScheme", "//h:1/p", "ws://h:1/p/sendspin"},
    URLCase{"alreadySendspin", "http://h/x/sendspin", "ws://h/x/sendspin/sendspin"},
    URLCase{"everythingElseKept", "http://u:p@h:1/a%20b?q=1#f", "ws://u:p@h:1/a%20b/sendspin#f"},
    URLCase{"escapesKept", "http://h/a%2Fb%25/?x", "ws://h/a%2Fb%25/sendspin"},
    URLCase{"ipv6", "https://[::1]:8095/", "wss://[::1]:8095/sendspin"}),
    [](const auto& info) { return std::string(info.param.id); });

// Port 99999999 is beyond the 16-bit port range, which makes QUrl invalid. The test expects
// sendspinURL to hand such a URL, and an empty one, back untouched instead of rewriting its scheme
// or path.
TEST(SendspinURLInvalid, comesBackUnchanged)
{
    const QUrl invalid(u"http://h:99999999"_s);
    ASSERT_FALSE(invalid.isValid());
    EXPECT_EQ(configuration(invalid).sendspinURL(), invalid);
    EXPECT_EQ(configuration(QUrl()).sendspinURL(), QUrl());
}

// The hello copies the client ID, name, device info, the single PCM format and the buffer capacity
// 1048576 from the configuration. Version 1, the player@v1 role and the volume and mute commands
// are expected whatever the configuration holds.
TEST(SendspinConnectionConfiguration, buildsTheHello)
{
    const SendspinClientHello hello = configuration().hello();
    EXPECT_EQ(hello.clientID, u"tavlen-x"_s);
    EXPECT_EQ(hello.name, u"Tavlen (box)"_s);
    EXPECT_EQ(hello.version, 1);
    EXPECT_EQ(hello.supportedRoles, QStringList{u"player@v1"_s});
    EXPECT_EQ(hello.deviceInfo, (SendspinDeviceInfo{u"Tavlen"_s, u"Tavlen"_s, u"1.0"_s}));
    EXPECT_EQ(hello.playerSupport, (SendspinPlayerSupport{{{u"pcm"_s, 2, 48000, 16}}, 1048576,
                                                          {u"volume"_s, u"mute"_s}}));
}

// Both description() and QDebug output must be the same constant text, so no field, the token
// above all, is ever printed.
TEST(SendspinConnectionConfiguration, neverShowsItsFields)
{
    const QString fixed = u"SendspinConnectionConfiguration(token: redacted)"_s;
    EXPECT_EQ(configuration().description(), fixed);
    QString written;
    // nospace() stops QDebug from adding its own separator spaces, so the written text can be
    // compared exactly.
    QDebug(&written).nospace() << configuration();
    EXPECT_EQ(written, fixed);
}

// "tavlen-" followed by a lowercase hex UUID in 8-4-4-4-12 groups: 7 + 36 characters, which is the
// 43 checked below.
const QRegularExpression clientIDForm(u"^tavlen-[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"_s);

TEST(SendspinIdentity, makesAndStoresTheClientIDOnce)
{
    Support::InMemoryDefaults defaults;
    int changes = 0;
    // Counting changed signals shows that the ID is written exactly once, on the first load.
    QObject::connect(&defaults, &Support::Defaults::changed, [&changes] { ++changes; });
    const SendspinIdentity first = SendspinIdentity::load(defaults, u"box"_s);
    EXPECT_TRUE(clientIDForm.match(first.clientID).hasMatch()) << first.clientID.toStdString();
    EXPECT_EQ(first.clientID.size(), 43);
    EXPECT_EQ(defaults.stringValue(SendspinIdentity::clientIDKey).value(), first.clientID);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(first.name, u"Tavlen (box)"_s);

    // The second load finds the stored ID and writes nothing, so changes stays 1. The name is
    // built as "Tavlen (" + device name + ")" with no escaping: the apostrophe and inner
    // parentheses pass through. The name itself is never stored.
    const SendspinIdentity second = SendspinIdentity::load(defaults, u"Anna's Box (2)"_s);
    EXPECT_EQ(second.clientID, first.clientID);
    EXPECT_EQ(second.name, u"Tavlen (Anna's Box (2))"_s);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(defaults.contains(u"sendspin.name"_s));
}

TEST(SendspinIdentity, keepsAStoredIDAndReplacesAnythingElse)
{
    EXPECT_EQ(SendspinIdentity::clientIDKey, u"sendspin.clientID"_s);
    // A stored string is kept verbatim, spaces included; its form is not checked.
    Support::InMemoryDefaults kept({{u"sendspin.clientID"_s, u" any text "_s}});
    EXPECT_EQ(SendspinIdentity::load(kept, u"h"_s).clientID, u" any text "_s);

    // An empty string, a number, a boolean or a list under the key is replaced by a freshly
    // generated ID, which is then written back.
    for (const QVariant& stored : {QVariant(u""_s), QVariant(qint64(42)), QVariant(true), QVariant(QVariantList{})}) {
        Support::InMemoryDefaults defaults({{u"sendspin.clientID"_s, stored}});
        const SendspinIdentity identity = SendspinIdentity::load(defaults, u"h"_s);
        EXPECT_TRUE(clientIDForm.match(identity.clientID).hasMatch()) << stored.typeName();
        EXPECT_EQ(defaults.stringValue(SendspinIdentity::clientIDKey).value(), identity.clientID);
    }
}

} // namespace
