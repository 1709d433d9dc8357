/*
 * Tests the saved server configuration and the holder of the active server. The configuration
 * tests fix when a name counts as generic, how the display name falls back to the URL host, the
 * derived keychain account and address checks, and that equality and hashing cover every field.
 * The active-server tests check that set reports a change only when an identity field differs.
 * They also check that concurrent set and current calls never expose a value other than one that
 * was set.
 */
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace MusicAssistantKit;

namespace {

// Builds a configuration with a fresh random id unless one is given; the trailing empty braces
// leave networks empty.
MusicAssistantServerConfiguration serverConfigurationMake(const QString& name, const QString& url,
                                                          std::optional<QString> serverID = std::nullopt,
                                                          QUuid id = QUuid::createUuid())
{
    return MusicAssistantServerConfiguration{id, name, MusicAssistantServerAddress{QUrl(url), std::move(serverID)}, {}};
}

} // namespace

TEST(ServerConfiguration, GenericNames)
{
    // The default name is generic in any letter case after trimming, either alone or followed by
    // one space and a parenthesised single word such as a short id or a room name; absent and
    // blank names are generic too.
    const std::optional<QString> generic[] = {std::nullopt,
                                              QString(),
                                              QStringLiteral("   "),
                                              QStringLiteral("Music Assistant"),
                                              QStringLiteral("MUSIC ASSISTANT"),
                                              QStringLiteral("Music Assistant (ab12)"),
                                              QStringLiteral("  music assistant (Kitchen) "),
                                              QStringLiteral("\nMusic Assistant (a1b2c3)\t")};
    for (const auto& name : generic)
        EXPECT_TRUE(MusicAssistantServerConfiguration::isGenericName(name)) << name.value_or(QStringLiteral("<none>")).toStdString();

    // Each of these breaks that pattern: an empty, spaced or doubled suffix, no space before the
    // parenthesis, an unclosed parenthesis, or other text.
    const QString specific[] = {QStringLiteral("Music Assistant ()"),      QStringLiteral("Music Assistant (a b)"),
                                QStringLiteral("Music Assistant (x)(y)"),  QStringLiteral("Music Assistant 2"),
                                QStringLiteral("Kitchen"),                 QStringLiteral("Music Assistant (Living room)"),
                                QStringLiteral("Music Assistant (a\tb)"),  QStringLiteral("Music Assistant(ab)"),
                                QStringLiteral("Music Assistant (")};
    for (const QString& name : specific)
        EXPECT_FALSE(MusicAssistantServerConfiguration::isGenericName(name)) << name.toStdString();
}

TEST(ServerConfiguration, DisplayNames)
{
    // A generic name falls back to the URL host, shown without scheme or port.
    EXPECT_EQ(serverConfigurationMake("Music Assistant", "http://192.168.1.20:8095").displayName(), "192.168.1.20");
    // A relative URL has no host, so the generic name itself is shown.
    EXPECT_EQ(serverConfigurationMake("Music Assistant", "relative/path").displayName(), "Music Assistant");
    // A specific name is shown trimmed.
    EXPECT_EQ(serverConfigurationMake(" Kitchen ", "http://nas:8095").displayName(), "Kitchen");
    // An empty name counts as generic, and an IPv6 host is shown without its brackets.
    EXPECT_EQ(serverConfigurationMake("", "http://[fe80::1]:8095").displayName(), "fe80::1");

    // The static form takes an optional name and host: with neither it returns the default name,
    // and without a host a generic name is kept.
    EXPECT_EQ(MusicAssistantServerConfiguration::displayName(std::nullopt, QString()), "Music Assistant");
    EXPECT_EQ(MusicAssistantServerConfiguration::displayName(QStringLiteral("Music Assistant"), std::nullopt),
              "Music Assistant");
    // A specific name wins over the host.
    EXPECT_EQ(MusicAssistantServerConfiguration::displayName(QStringLiteral(" Den "), QStringLiteral("nas")), "Den");
    // The host is shown as given, untrimmed.
    EXPECT_EQ(MusicAssistantServerConfiguration::displayName(QStringLiteral("Music Assistant (ab12)"), QStringLiteral(" nas ")),
              " nas ");
}

TEST(ServerConfiguration, DerivedMembers)
{
    // A fixed id makes the keychain account predictable: it is the id in uppercase, without
    // braces.
    const QUuid id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    const auto placeholder = serverConfigurationMake("", MusicAssistantServerConfiguration::placeholderURL().toString(),
                                                     std::nullopt, id);
    EXPECT_EQ(placeholder.keychainAccount(), "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    EXPECT_EQ(MusicAssistantServerConfiguration::placeholderURL(), QUrl("http://homeassistant.local:8095"));
    // hasNoAddress holds only for the placeholder URL without a server id. Adding a server id
    // alone makes the configuration verified and addressed, and any other URL counts as an address
    // even when unverified.
    EXPECT_TRUE(placeholder.hasNoAddress());
    EXPECT_FALSE(placeholder.isVerified());

    auto verified = placeholder;
    verified.address.serverID = QStringLiteral("abc");
    EXPECT_FALSE(verified.hasNoAddress());
    EXPECT_TRUE(verified.isVerified());
    EXPECT_FALSE(serverConfigurationMake("", "http://nas:8095").hasNoAddress());

    EXPECT_EQ(MusicAssistantServerConfiguration::defaultName(), "Music Assistant");
}

TEST(ServerConfiguration, EqualityAndHashCoverEveryField)
{
    // Each copy differs in exactly one field; the inequality and distinct hashes show that every
    // field takes part in both.
    const auto base = serverConfigurationMake("Kitchen", "http://nas:8095", QStringLiteral("abc"));
    auto renamed = base;
    renamed.name = QStringLiteral("Den");
    auto moved = base;
    moved.address.baseURL = QUrl("http://nas:9000");
    auto unverified = base;
    unverified.address.serverID.reset();
    auto withNetwork = base;
    withNetwork.networks = {QStringLiteral("Home")};
    for (const auto& other : {renamed, moved, unverified, withNetwork}) {
        EXPECT_NE(base, other);
        EXPECT_NE(qHash(base), qHash(other));
    }
    // A copy hashes the same, so the hash depends only on field values.
    EXPECT_EQ(qHash(base), qHash(MusicAssistantServerConfiguration(base)));
}

TEST(ServerConfiguration, FirstVerifiedIsTheFirstWithAServerID)
{
    // firstVerified skips entries without a server id and returns the first one that has one, or
    // nullopt when none has one or the list is empty.
    const auto first = serverConfigurationMake("A", "http://a:8095");
    const auto second = serverConfigurationMake("B", "http://b:8095", QStringLiteral("b"));
    const auto third = serverConfigurationMake("C", "http://c:8095", QStringLiteral("c"));
    EXPECT_EQ(MusicAssistantActiveServer::firstVerified({first, second, third}), second);
    EXPECT_EQ(MusicAssistantActiveServer::firstVerified({first}), std::nullopt);
    EXPECT_EQ(MusicAssistantActiveServer::firstVerified({}), std::nullopt);
}

TEST(ActiveServer, SetReportsChangesOfIdentityOnly)
{
    const auto held = serverConfigurationMake("Kitchen", "http://nas:8095", QStringLiteral("abc"));
    auto renamed = held;
    renamed.name = QStringLiteral("Den");
    renamed.networks = {QStringLiteral("Home")};
    auto moved = held;
    moved.address.baseURL = QUrl("http://nas2:8095");
    auto unverified = held;
    unverified.address.serverID.reset();
    auto other = held;
    other.id = QUuid::createUuid();

    struct ActiveServerCase {
        const char* name;
        std::optional<MusicAssistantServerConfiguration> before;
        std::optional<MusicAssistantServerConfiguration> now;
        bool changed;
    };
    // Only the id, the base URL and the server id count as identity, so a change of name or
    // networks alone is not reported; going from nothing to a value, or the reverse, is a change.
    const ActiveServerCase cases[] = {
        {"none over none", std::nullopt, std::nullopt, false},
        {"first server", std::nullopt, held, true},
        {"cleared", held, std::nullopt, true},
        {"renamed", held, renamed, false},
        {"other base URL", held, moved, true},
        {"server id dropped", held, unverified, true},
        {"server id gained", unverified, held, true},
        {"other id", held, other, true},
        {"same", held, held, false},
    };
    for (const ActiveServerCase& c : cases) {
        // Each case uses a fresh holder, and current must equal the new value even when set
        // reports no change, so a rename is still stored.
        MusicAssistantActiveServer active(c.before);
        EXPECT_EQ(active.set(c.now), c.changed) << c.name;
        EXPECT_EQ(active.current(), c.now) << c.name;
    }
}

// Readers and writers on four threads at once; the address sanitizer build checks the lock.
TEST(ActiveServerConcurrency, SetAndCurrentFromFourThreads)
{
    // Shared through a pointer so that every thread uses the same holder.
    auto active = std::make_shared<MusicAssistantActiveServer>();
    const auto a = serverConfigurationMake("A", "http://a:8095", QStringLiteral("a"));
    const auto b = serverConfigurationMake("B", "http://b:8095");
    std::atomic<int> seenTorn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2 == 0) {
                    // Even threads write a, b or nullopt in a pattern that mixes all three, while
                    // odd threads only read.
                    active->set((i + t) % 3 == 0 ? std::nullopt : std::optional((i % 2) ? a : b));
                } else {
                    const auto current = active->current();
                    // A read that is neither empty nor equal to a or b would be a copy caught
                    // partway through a write.
                    if (current && *current != a && *current != b)
                        ++seenTorn;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(seenTorn.load(), 0);
}
