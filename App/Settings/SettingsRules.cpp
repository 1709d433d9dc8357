/*
 * Implements the Settings window's stateless rules: each function maps a few flags, statuses or
 * strings to a dot kind, a banner state or user-facing text. Translated texts all go through
 * settingsRulesText in the single "SettingsView" context, so each literal there is also its lookup
 * key.
 */
#include "Settings/SettingsRules.h"

#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"
#include "Support/ControlCharacters.h"
#include "Support/PlatformWords.h"

#include <QCoreApplication>

namespace Tavlen::SettingsRules {

namespace {

QString settingsRulesText(const char* text)
{
    return QCoreApplication::translate("SettingsView", text);
}

} // namespace

StatusDotKind dotKind(MusicAssistantKit::MusicAssistantSettingsStatus::Kind status, std::optional<ProbeOutcome> outcome)
{
    using Kind = MusicAssistantKit::MusicAssistantSettingsStatus::Kind;
    // A concrete test result wins, and only untested falls through to the probe outcome; e.g.
    // failed with reachable gives red, untested with reachable gives green.
    switch (status) {
    case Kind::connected:
        return StatusDotKind::green;
    case Kind::failed:
        return StatusDotKind::red;
    case Kind::testing:
        return StatusDotKind::testing;
    case Kind::untested:
        break;
    }
    if (!outcome)
        return StatusDotKind::outline;
    switch (*outcome) {
    case ProbeOutcome::reachable:
        return StatusDotKind::green;
    case ProbeOutcome::unreachable:
    case ProbeOutcome::timedOut:
        return StatusDotKind::grey;
    case ProbeOutcome::mismatch:
    case ProbeOutcome::schemaUnsupported:
        return StatusDotKind::orange;
    }
    // Reached only if the outcome holds a value that none of the cases names.
    return StatusDotKind::outline;
}

std::optional<QString> dotToolTip(std::optional<ProbeOutcome> outcome)
{
    // An optional compared with a value is false for nullopt, so no outcome gives no tooltip.
    if (outcome == ProbeOutcome::mismatch)
        return settingsRulesText("Different server at this address");
    return std::nullopt;
}

QString identityText(const MusicAssistantKit::MusicAssistantSettingsStatus& selectedStatus,
                     const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& selected)
{
    const QString verified = settingsRulesText("Verified: ");
    // Order matters: a connected status without a name skips the failed check and falls through to
    // the stored server id below.
    if (selectedStatus.kind() == MusicAssistantKit::MusicAssistantSettingsStatus::Kind::connected && selectedStatus.name())
        return verified + Support::shownOnOneLine(*selectedStatus.name());
    if (selected && selectedStatus.kind() == MusicAssistantKit::MusicAssistantSettingsStatus::Kind::failed)
        return settingsRulesText("Not verified: the last test failed");
    if (!selected || !selected->address.serverID)
        return settingsRulesText("Not tested yet");
    return verified + Support::shownOnOneLine(selected->displayName());
}

QString reasonText(const QString& selectionReason,
                   const QHash<QUuid, MusicAssistantKit::MusicAssistantSettingsStatus>& testStatus)
{
    using MusicAssistantKit::MusicAssistantServerRanking::noneReachableText;
    using MusicAssistantKit::MusicAssistantServerRanking::notCheckedText;
    using MusicAssistantKit::MusicAssistantServerRanking::noVerifiedServerText;
    // Only a line that no test could have changed follows the tests: before the first check, and
    // when no server has been verified yet.
    if (selectionReason != noVerifiedServerText() && selectionReason != notCheckedText())
        return selectionReason;
    // A single failed status anywhere in the map is enough to switch the text.
    for (const MusicAssistantKit::MusicAssistantSettingsStatus& status : testStatus) {
        if (status.kind() == MusicAssistantKit::MusicAssistantSettingsStatus::Kind::failed)
            return noneReachableText();
    }
    return selectionReason;
}

QString rowTitle(const MusicAssistantKit::MusicAssistantServerConfiguration& server)
{
    using MusicAssistantKit::MusicAssistantServerConfiguration;
    // For a generic name: empty with no address, else the trimmed name; e.g. a name of only spaces
    // on a server with an address gives defaultName().
    if (!MusicAssistantServerConfiguration::isGenericName(server.name))
        return server.displayName();
    if (server.hasNoAddress())
        return QString();
    const QString name = server.name.trimmed();
    return name.isEmpty() ? MusicAssistantServerConfiguration::defaultName() : name;
}

QString tokenPrompt(std::optional<bool> hasStoredToken)
{
    // Comparing with true is false for both nullopt and false, so an unknown token state shows the
    // help prompt.
    if (hasStoredToken == true)
        return Support::PlatformWords::apply(settingsRulesText("Saved in Keychain"));
    return settingsRulesText("Long-lived token from Music Assistant \u203a Profile");
}

bool canAddNetwork(const QString& draft)
{
    // Trims only spaces and tabs by index, unlike QString::trimmed(), which would also drop
    // newlines; e.g. " \t" leaves start 2 = end, so the result is false.
    qsizetype start = 0;
    qsizetype end = draft.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(draft.at(start)))
        ++start;
    while (end > start && blank(draft.at(end - 1)))
        --end;
    return end > start;
}

BannerState bannerState(bool started, bool isSearching, bool hasSearched)
{
    // Checked in order: not started overrides everything, then an active search; after that the
    // banner is done once a search has finished, else waiting.
    if (!started)
        return BannerState::idle;
    if (isSearching)
        return BannerState::searching;
    return hasSearched ? BannerState::done : BannerState::waiting;
}

bool bannerButtonEnabled(BannerState state)
{
    // The button takes a press only when no search is under way or pending.
    return state == BannerState::idle || state == BannerState::done;
}

bool bannerShowsNoneFound(BannerState state, bool listsServers)
{
    return state == BannerState::done && !listsServers;
}

SectionStatus sectionStatus(bool hasOffers, bool isSearching, bool hasSearched)
{
    // Offers hide the line entirely; "none found" needs a finished search that is not still
    // running, and every other case, including never searched, reads as looking.
    if (hasOffers)
        return SectionStatus::none;
    if (!isSearching && hasSearched)
        return SectionStatus::noneFound;
    return SectionStatus::looking;
}

QString museumFooter(const std::optional<QString>& folderPath)
{
    if (folderPath)
        return settingsRulesText("Downloads go to %1/Museum.").arg(*folderPath);
    return settingsRulesText("Downloads go to the Museum folder inside the skins folder.");
}

QString sourceLabel(const QString& displayName, bool isConfigured)
{
    return isConfigured ? displayName : displayName + settingsRulesText(" (not set up)");
}

QString addressHelpText()
{
    // Split around tailnetSuffix(), so the suffix stays out of translation and the two halves are
    // translated separately.
    return settingsRulesText("A host name or IP address. Plain http works on your local network and over Tailscale "
                             "(IP addresses and ")
        + MusicAssistantKit::MusicAssistantAddressInput::tailnetSuffix()
        + settingsRulesText(" names); any other address needs https.");
}

QString addressPlaceholder()
{
    // Built from MusicAssistantAddressInput's constants, so the placeholder follows them: host, a
    // colon, then the default port.
    return MusicAssistantKit::MusicAssistantAddressInput::homeAssistantHost() + QStringLiteral(":")
        + QString::number(MusicAssistantKit::MusicAssistantAddressInput::defaultPort());
}

} // namespace Tavlen::SettingsRules
