// The small decisions of the Settings window's views, as pure functions so that they are tested
// as tables: the status dot of a configured server and its tooltip, the identity line, the token
// prompt, the Wi-Fi "Add" enabling, the discovery banner's state and button, the discovered
// section's status line, the museum footer and a library source's label.
#pragma once

#include "Settings/StatusDot.h"

#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsStatus.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace Tavlen::SettingsRules {

using ProbeOutcome = MusicAssistantKit::MusicAssistantServerRanking::Outcome;

// The test status decides first; only an untested server shows the last probe's outcome.
StatusDotKind dotKind(MusicAssistantKit::MusicAssistantSettingsStatus::Kind status, std::optional<ProbeOutcome> outcome);
// "Different server at this address" exactly when the outcome is mismatch, whatever the status.
std::optional<QString> dotToolTip(std::optional<ProbeOutcome> outcome);

// "Verified: <name>" after a test that named the server; "Not verified: the last test failed"
// after a failed test (whatever an earlier test verified); "Not tested yet" without a selected
// server or its server id; else "Verified: " and its display name.
QString identityText(const MusicAssistantKit::MusicAssistantSettingsStatus& selectedStatus,
                     const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& selected);

// The reason line under the server list: the selection's reason, except that "No Music Assistant
// server tested yet" and "Not checked yet" read "No Music Assistant server reachable" once a
// connection test failed, so the line beside "Check Now" agrees with the failed test the tab
// shows, before and after a check.
QString reasonText(const QString& selectionReason,
                   const QHash<QUuid, MusicAssistantKit::MusicAssistantSettingsStatus>& testStatus);

// A server row's title: its name as the user gave it; a generic name reads as the display name
// unless that is only the host the row already shows below it; a server just added (no address,
// generic name) has a blank title until the user names it or types an address.
QString rowTitle(const MusicAssistantKit::MusicAssistantServerConfiguration& server);

// "Saved in Keychain" when a token is known to be stored; otherwise the help prompt.
QString tokenPrompt(std::optional<bool> hasStoredToken);

// The Wi-Fi network draft with spaces and tabs trimmed from both ends (no other white space) is
// not empty.
bool canAddNetwork(const QString& draft);

// The discovery banner: idle (never pressed), searching, waiting (a search asked for and not
// finished), done.
enum class BannerState { idle, searching, waiting, done };
BannerState bannerState(bool started, bool isSearching, bool hasSearched);
bool bannerButtonEnabled(BannerState state);
// The banner's "No servers found." line; `listsServers`: it shows offers or moved servers.
bool bannerShowsNoneFound(BannerState state, bool listsServers);

// The discovered section's status line while it has no offers.
enum class SectionStatus { none, looking, noneFound };
SectionStatus sectionStatus(bool hasOffers, bool isSearching, bool hasSearched);

// "Downloads go to <path>/Museum." or "Downloads go to the Museum folder inside the skins folder."
QString museumFooter(const std::optional<QString>& folderPath);

// The source's name, then " (not set up)" while it is not set up.
QString sourceLabel(const QString& displayName, bool isConfigured);

// The address hint while the draft has no problem.
QString addressHelpText();
// The address field's placeholder: the Home Assistant host and ":8095".
QString addressPlaceholder();

} // namespace Tavlen::SettingsRules
