// The Settings window's pure rules as tables: tab raw values, the status dot and its tooltip, the
// identity line, the token prompt, the Wi-Fi "Add" enabling, the banner's states, the discovered
// section's status line, the museum footer and the source labels.
#include "Settings/SettingsRules.h"
#include "Settings/SettingsTab.h"

#include <gtest/gtest.h>

using namespace Tavlen;
using MusicAssistantKit::MusicAssistantSettingsStatus;
using Outcome = SettingsRules::ProbeOutcome;
using StatusKind = MusicAssistantSettingsStatus::Kind;

// Each tab in SettingsTabs::all() gives its raw value and label, and its raw value must parse back
// to the same tab. Comparing the two lists below then pins both the exact strings and the order
// that all() yields.
TEST(SettingsTabRules, RawValuesAreExactAndInTabOrder)
{
    QStringList raw;
    QStringList labels;
    for (SettingsTab tab : SettingsTabs::all()) {
        raw << SettingsTabs::rawValue(tab);
        labels << SettingsTabs::label(tab);
        EXPECT_EQ(SettingsTabs::fromRawValue(SettingsTabs::rawValue(tab)), tab);
    }
    EXPECT_EQ(raw, (QStringList{"library", "musicAssistant", "skins", "updates"}));
    EXPECT_EQ(labels, (QStringList{"Library", "Music Assistant", "Skins", "Updates"}));
    // fromRawValue matches raw values exactly. A capitalised label, a value with a leading or
    // trailing space, the empty string, a value in the wrong case and a number all give no tab.
    for (const char* other : {"Skins", "skins ", " skins", "", "musicassistant", "7"})
        EXPECT_FALSE(SettingsTabs::fromRawValue(QString::fromUtf8(other))) << other;
}

// One row of the dot table: the test status, the last probe outcome (or none), the dot expected,
// and whether the "Different server" tooltip is expected.
struct SettingsDotCase {
    const char* id;
    StatusKind status;
    std::optional<Outcome> outcome;
    StatusDotKind dot;
    bool tooltip;
};

TEST(SettingsDotRules, TestStatusFirstThenTheProbeOutcome)
{
    // The rows fix the precedence. A connected, failed or testing status decides the dot whatever
    // the outcome, so connected with unreachable is still green and failed with reachable is still
    // red. Only an untested status falls through to the outcome, and with no outcome at all it
    // gives the outline dot.
    const SettingsDotCase cases[] = {
        {"connected", StatusKind::connected, Outcome::unreachable, StatusDotKind::green, false},
        {"connected after mismatch", StatusKind::connected, Outcome::mismatch, StatusDotKind::green, true},
        {"failed", StatusKind::failed, Outcome::reachable, StatusDotKind::red, false},
        {"testing", StatusKind::testing, std::nullopt, StatusDotKind::testing, false},
        {"reachable", StatusKind::untested, Outcome::reachable, StatusDotKind::green, false},
        {"unreachable", StatusKind::untested, Outcome::unreachable, StatusDotKind::grey, false},
        {"timed out", StatusKind::untested, Outcome::timedOut, StatusDotKind::grey, false},
        {"mismatch", StatusKind::untested, Outcome::mismatch, StatusDotKind::orange, true},
        {"schema", StatusKind::untested, Outcome::schemaUnsupported, StatusDotKind::orange, false},
        {"no probe", StatusKind::untested, std::nullopt, StatusDotKind::outline, false},
    };
    for (const SettingsDotCase& c : cases) {
        EXPECT_EQ(SettingsRules::dotKind(c.status, c.outcome), c.dot) << c.id;
        // The tooltip depends on the outcome alone. Only a mismatch gives the text, even when a
        // connected status has made the dot green.
        EXPECT_EQ(SettingsRules::dotToolTip(c.outcome),
                  c.tooltip ? std::optional<QString>(QStringLiteral("Different server at this address")) : std::nullopt)
            << c.id;
    }
}

TEST(SettingsIdentityRules, NamedTestThenStoredIdentity)
{
    // The two configurations differ only in the stored server ID: verified has one, unverified has
    // none. The stored-identity cases turn on this difference.
    MusicAssistantKit::MusicAssistantServerConfiguration verified;
    verified.id = QUuid::createUuid();
    verified.name = QStringLiteral("Den");
    verified.address.baseURL = QUrl(QStringLiteral("http://den.local:8095"));
    verified.address.serverID = QStringLiteral("abc");
    MusicAssistantKit::MusicAssistantServerConfiguration unverified = verified;
    unverified.address.serverID.reset();

    // A name carried by the connected status wins over the stored configuration, even one that was
    // never verified.
    EXPECT_EQ(SettingsRules::identityText(MusicAssistantSettingsStatus::connected(QStringLiteral("Kitchen"), std::nullopt),
                                          unverified),
              QStringLiteral("Verified: Kitchen"));
    // An untested status reads "Not tested yet" both with no configuration and with an unverified
    // one.
    EXPECT_EQ(SettingsRules::identityText(MusicAssistantSettingsStatus::untested(), std::nullopt),
              QStringLiteral("Not tested yet"));
    EXPECT_EQ(SettingsRules::identityText(MusicAssistantSettingsStatus::untested(), unverified),
              QStringLiteral("Not tested yet"));
    // With no name in the connected status, the line falls back to the stored configuration's
    // name, Den.
    EXPECT_EQ(SettingsRules::identityText(MusicAssistantSettingsStatus::connected(std::nullopt, std::nullopt), verified),
              QStringLiteral("Verified: Den"));
    // A failed test is what the line says, for a server never verified and for one verified before.
    const auto failed = MusicAssistantSettingsStatus::failed(
        MusicAssistantKit::MusicAssistantConnectionFailure::unreachable(QStringLiteral("Can't reach")));
    for (const auto& server : {unverified, verified})
        EXPECT_EQ(SettingsRules::identityText(failed, server), QStringLiteral("Not verified: the last test failed"));
}

TEST(SettingsReasonRules, AFailedTestMakesTheReasonAgree)
{
    using MusicAssistantKit::MusicAssistantServerRanking::noneReachableText;
    using MusicAssistantKit::MusicAssistantServerRanking::notCheckedText;
    using MusicAssistantKit::MusicAssistantServerRanking::noVerifiedServerText;
    const auto failed = MusicAssistantSettingsStatus::failed(
        MusicAssistantKit::MusicAssistantConnectionFailure::unreachable(QStringLiteral("Can't reach")));
    // There are three status maps: empty, one untested, and one untested plus one failed.
    // reasonText swaps the no-verified-server or not-checked text for the none-reachable text only
    // when a failed status is in the map. Otherwise it returns the text it was given.
    const QHash<QUuid, MusicAssistantSettingsStatus> none;
    const QHash<QUuid, MusicAssistantSettingsStatus> untested{{QUuid::createUuid(), MusicAssistantSettingsStatus::untested()}};
    const QHash<QUuid, MusicAssistantSettingsStatus> oneFailed{{QUuid::createUuid(), MusicAssistantSettingsStatus::untested()},
                                                                {QUuid::createUuid(), failed}};
    EXPECT_EQ(SettingsRules::reasonText(noVerifiedServerText(), none), noVerifiedServerText());
    EXPECT_EQ(SettingsRules::reasonText(noVerifiedServerText(), untested), noVerifiedServerText());
    EXPECT_EQ(SettingsRules::reasonText(noVerifiedServerText(), oneFailed), noneReachableText());
    // Before the first check as well.
    EXPECT_EQ(SettingsRules::reasonText(notCheckedText(), untested), notCheckedText());
    EXPECT_EQ(SettingsRules::reasonText(notCheckedText(), oneFailed), noneReachableText());
    // A decision of the selection stands as it is.
    EXPECT_EQ(SettingsRules::reasonText(QStringLiteral("Den \u2014 first reachable"), oneFailed),
              QStringLiteral("Den \u2014 first reachable"));
}

// One row-title case. A null url means the server keeps the placeholder URL, as a server just
// added does.
struct SettingsRowTitleCase {
    const char* id;
    const char* name;
    const char* url;
    const char* title;
};

TEST(SettingsRowRules, TitleIsTheNameNeverARepeatedHost)
{
    const QString placeholder = MusicAssistantKit::MusicAssistantServerConfiguration::placeholderURL().toString();
    // The rows show that the title is the trimmed name. A blank name at a real address becomes
    // "Music Assistant". At the placeholder address, the generic name gives an empty title, while
    // a name the user gave ("Attic") stays. The host of the address is never used as the title.
    const SettingsRowTitleCase cases[] = {
        {"named", " Loft ", "http://127.0.0.1:8095", "Loft"},
        {"generic name", "Music Assistant", "http://127.0.0.1:8095", "Music Assistant"},
        {"generic with an id", "Music Assistant (a1b2c3)", "http://127.0.0.1:8095", "Music Assistant (a1b2c3)"},
        {"no name", "  ", "http://127.0.0.1:8095", "Music Assistant"},
        {"just added", "Music Assistant", nullptr, ""},
        {"just added, named", "Attic", nullptr, "Attic"},
    };
    for (const SettingsRowTitleCase& c : cases) {
        MusicAssistantKit::MusicAssistantServerConfiguration server;
        server.id = QUuid::createUuid();
        server.name = QString::fromUtf8(c.name);
        // QUrl is built from the placeholder's string form, so the "just added" rows match
        // whatever rowTitle compares against.
        server.address.baseURL = QUrl(c.url ? QString::fromUtf8(c.url) : placeholder);
        EXPECT_EQ(SettingsRules::rowTitle(server), QString::fromUtf8(c.title)) << c.id;
    }
}

TEST(SettingsTokenRules, PromptByStoredPresence)
{
    const QString help = QStringLiteral("Long-lived token from Music Assistant \u203a Profile");
    // tokenPrompt takes a three-way value. Unknown (nullopt) and false both give the help text;
    // only true says the token is saved in the keyring.
    EXPECT_EQ(SettingsRules::tokenPrompt(std::nullopt), help);
    EXPECT_EQ(SettingsRules::tokenPrompt(false), help);
    EXPECT_EQ(SettingsRules::tokenPrompt(true), QStringLiteral("Saved in the keyring"));
}

TEST(SettingsNetworkRules, AddNeedsSomethingBesidesSpacesAndTabs)
{
    // Only spaces and tabs count as blank. A lone newline enables Add, and so does a name with
    // tabs or spaces around it, such as "\tOffice ".
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"   ", false}, {"\t \t", false}, {"\tOffice ", true}, {"\n", true}, {"Home", true},
    };
    for (const auto& [draft, enabled] : cases)
        EXPECT_EQ(SettingsRules::canAddNetwork(QString::fromUtf8(draft)), enabled) << draft;
}

// started, searching and searched feed bannerState. hasOffers feeds only bannerShowsNoneFound. The
// last three fields are the expected results.
struct SettingsBannerCase {
    const char* id;
    bool started;
    bool searching;
    bool searched;
    bool hasOffers;
    SettingsRules::BannerState state;
    bool enabled;
    bool noneFound;
};

TEST(SettingsBannerRules, StateTable)
{
    using State = SettingsRules::BannerState;
    // From the rows: without started, the banner is idle whatever the other flags say. With
    // started, searching gives searching; otherwise searched gives done, and neither flag gives
    // waiting. The button is enabled when idle or done, and "none found" shows only when done
    // without offers.
    const SettingsBannerCase cases[] = {
        {"idle with offers", false, true, false, true, State::idle, true, false},
        {"idle after a search", false, false, true, false, State::idle, true, false},
        {"searching", true, true, false, false, State::searching, false, false},
        {"waiting", true, false, false, true, State::waiting, false, false},
        {"done without offers", true, false, true, false, State::done, true, true},
        {"done with offers", true, false, true, true, State::done, true, false},
    };
    for (const SettingsBannerCase& c : cases) {
        // The state is computed once and passed on. This checks the button and the "none found"
        // line as functions of the state, not of the raw flags.
        const State state = SettingsRules::bannerState(c.started, c.searching, c.searched);
        EXPECT_EQ(state, c.state) << c.id;
        EXPECT_EQ(SettingsRules::bannerButtonEnabled(state), c.enabled) << c.id;
        EXPECT_EQ(SettingsRules::bannerShowsNoneFound(state, c.hasOffers), c.noneFound) << c.id;
    }
}

TEST(SettingsSectionRules, StatusLineOnlyWithoutOffers)
{
    using Status = SettingsRules::SectionStatus;
    // The arguments are positional. With the first true, no status line shows. With the first
    // false, the line says none found only when the second is false and the third true, and it
    // says looking in the other three combinations.
    EXPECT_EQ(SettingsRules::sectionStatus(false, true, false), Status::looking);
    EXPECT_EQ(SettingsRules::sectionStatus(false, false, false), Status::looking);
    EXPECT_EQ(SettingsRules::sectionStatus(false, true, true), Status::looking);
    EXPECT_EQ(SettingsRules::sectionStatus(false, false, true), Status::noneFound);
    EXPECT_EQ(SettingsRules::sectionStatus(true, true, false), Status::none);
}

TEST(SettingsTextRules, FooterLabelAndHint)
{
    // museumFooter appends "/Museum." to the skins folder and wraps it in the sentence.
    EXPECT_EQ(SettingsRules::museumFooter(QStringLiteral("/x/Skins")), QStringLiteral("Downloads go to /x/Skins/Museum."));
    // A path containing "%1" and "%d" comes through unchanged. The folder must not be treated as a
    // format string, or these sequences would be replaced.
    EXPECT_EQ(SettingsRules::museumFooter(QStringLiteral("/a/%1 50%d")),
              QStringLiteral("Downloads go to /a/%1 50%d/Museum."));
    // With no skins folder known, the footer names the Museum folder in words instead of a path.
    EXPECT_EQ(SettingsRules::museumFooter(std::nullopt),
              QStringLiteral("Downloads go to the Museum folder inside the skins folder."));
    // sourceLabel adds " (not set up)" only when the second argument is false. A source that is
    // set up keeps its plain name.
    EXPECT_EQ(SettingsRules::sourceLabel(QStringLiteral("Local Folder"), false), QStringLiteral("Local Folder (not set up)"));
    EXPECT_EQ(SettingsRules::sourceLabel(QStringLiteral("Local Folder"), true), QStringLiteral("Local Folder"));
    EXPECT_EQ(SettingsRules::addressHelpText(),
              QStringLiteral("A host name or IP address. Plain http works on your local network and over Tailscale (IP "
                             "addresses and .ts.net names); any other address needs https."));
    EXPECT_EQ(SettingsRules::addressPlaceholder(), QStringLiteral("homeassistant.local:8095"));
}
