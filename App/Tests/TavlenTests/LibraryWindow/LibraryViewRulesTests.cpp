// The rules of the sidebar, the paged list and the output picker as tables, without widgets.
#include "LibraryWindow/LibrarySidebarRules.h"
#include "LibraryWindow/OutputPickerRules.h"
#include "LibraryWindow/PagedListRules.h"

#include <gtest/gtest.h>

using LibraryBrowser::LibrarySection;
using LibraryBrowser::ListPhase;
using LibraryBrowser::OutputSelection;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::RecommendationRow;
namespace SidebarRules = Tavlen::LibrarySidebarRules;
namespace PickerRules = Tavlen::OutputPickerRules;
namespace ListRules = Tavlen::PagedListRules;

namespace {

RecommendationRow viewRulesRow(const char* provider, const char* item, std::optional<QString> subtitle,
                               std::optional<QString> providerName, bool enabled = true)
{
    return RecommendationRow(QString::fromUtf8(provider), QString::fromUtf8(item), QStringLiteral("Row"),
                             std::move(subtitle), QStringLiteral("mdi-no-such-icon"), enabled,
                             RecommendationRow::Kind::shelf, std::move(providerName));
}

OutputDevice viewRulesDevice(const char* id, const char* name, bool available = true, bool group = false,
                             std::optional<QSet<OutputDevice::ID>> groupable = std::nullopt)
{
    return OutputDevice(OutputDevice::ID(QString::fromUtf8(id)), QString::fromUtf8(name), OutputDevice::Kind::remote,
                        available, group, std::move(groupable));
}

OutputDevice::ID viewRulesID(const char* raw)
{
    return OutputDevice::ID(QString::fromUtf8(raw));
}

} // namespace

TEST(LibraryViewRulesTest, SidebarEntriesFollowSectionsAndTheDiscoverState)
{
    using SidebarRules::DiscoverControl;
    using SidebarRules::Entry;
    // The full section list, in the order the first expectation expects the entries back. Each
    // entry is flattened to "title/symbol", so a change to any title, symbol or their order shows
    // up as one list mismatch.
    const QList<LibrarySection> all{LibrarySection::artists, LibrarySection::albums, LibrarySection::playlists,
                                    LibrarySection::favorites, LibrarySection::radio};
    const auto titles = [](const QList<Entry>& entries) {
        QStringList result;
        for (const Entry& entry : entries)
            result << entry.title + QLatin1Char('/') + entry.symbol;
        return result;
    };
    // With the flag false, no rows and no control, only the five section entries come back, with
    // no Discover header and no control entry.
    EXPECT_EQ(titles(SidebarRules::entries(all, false, {}, DiscoverControl::none)),
              (QStringList{"Artists/music.mic", "Albums/square.stack", "Playlists/music.note.list", "Favorites/heart",
                           "Radio/antenna.radiowaves.left.and.right"}));
    // With the flag true and a progress control, the two sections come first. The Discover header
    // follows at index 2 and the control entry at index 3, giving four entries.
    const auto bare = SidebarRules::entries({LibrarySection::artists, LibrarySection::albums}, true, {},
                                            DiscoverControl::progress);
    ASSERT_EQ(bare.size(), 4);
    EXPECT_EQ(bare.at(2).kind, Entry::Kind::header);
    EXPECT_EQ(bare.at(2).title, QStringLiteral("Discover"));
    EXPECT_EQ(bare.at(3).kind, Entry::Kind::control);
    // Nothing to show under the header (rows not loaded, nothing loading them): no header either.
    EXPECT_EQ(SidebarRules::entries({LibrarySection::artists, LibrarySection::albums}, true, {}, DiscoverControl::none)
                  .size(),
              2);

    using RowsKind = LibraryBrowser::LoadState<QList<RecommendationRow>>::Kind;
    // Each table row gives the load state of the recommendation rows, how many rows are hidden,
    // and whether the library is connecting, with the control the sidebar rules must pick for that
    // mix.
    struct Row {
        const char* id;
        RowsKind rows;
        qsizetype hidden;
        bool connecting;
        DiscoverControl control;
    };
    // The loading and failed cases carry nonzero hidden counts, and their expected controls still
    // stay progress and retry. Only the loaded cases switch on the count: 0 hidden gives none, 1
    // hidden gives showAll.
    const Row rows[] = {
        {"idle while the library connects", RowsKind::idle, 0, true, DiscoverControl::progress},
        // Nothing loads the rows of a library that is not connecting: no progress for it.
        {"idle, the library not connecting", RowsKind::idle, 0, false, DiscoverControl::none},
        {"loading", RowsKind::loading, 2, false, DiscoverControl::progress},
        {"failed", RowsKind::failed, 1, false, DiscoverControl::retry},
        {"loaded, none hidden", RowsKind::loaded, 0, false, DiscoverControl::none},
        {"loaded, one hidden", RowsKind::loaded, 1, false, DiscoverControl::showAll},
    };
    for (const Row& row : rows) {
        // Labels any failing expectation in the gtest output with the case's id string.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(SidebarRules::discoverControl(row.rows, row.hidden, row.connecting), row.control);
    }
}

TEST(LibraryViewRulesTest, RecommendationEntriesShareTheItemIdentifierAndPickTheirTooltip)
{
    // All three rows share item "x" but differ in provider. Entries a and b get different item
    // keys, "a/x" for a, while their identifiers are built from the item alone and match.
    const auto a = SidebarRules::recommendationEntry(viewRulesRow("a", "x", QStringLiteral("Sub"), QStringLiteral("Prov")));
    const auto b = SidebarRules::recommendationEntry(viewRulesRow("b", "x", QStringLiteral("Sub"), std::nullopt));
    const auto c = SidebarRules::recommendationEntry(viewRulesRow("c", "x", std::nullopt, std::nullopt));
    EXPECT_NE(a.item, b.item);
    EXPECT_EQ(a.item->key, QStringLiteral("a/x"));
    EXPECT_EQ(a.identifier, QStringLiteral("library.discover.x"));
    EXPECT_EQ(b.identifier, QStringLiteral("library.discover.x"));
    // Tooltip choice: the provider name when present ("Prov"), else the subtitle ("Sub"), else an
    // empty string.
    EXPECT_EQ(a.tooltip, QStringLiteral("Prov"));
    EXPECT_EQ(b.tooltip, QStringLiteral("Sub"));
    EXPECT_EQ(c.tooltip, QString());
    EXPECT_EQ(a.symbol, QStringLiteral("sparkles"));
}

TEST(LibraryViewRulesTest, SidebarHighlightComesFromTheModel)
{
    using SidebarRules::Item;
    // Only the discover section with the flag true and a row key highlights that row. Another
    // section, a missing key or a false flag each fall back to highlighting the section itself.
    const std::optional<QString> mixes = QStringLiteral("p/mixes");
    EXPECT_EQ(SidebarRules::selection(LibrarySection::discover, true, mixes), Item::ofDiscoverRow(*mixes));
    EXPECT_EQ(SidebarRules::selection(LibrarySection::albums, true, mixes), Item::ofSection(LibrarySection::albums));
    EXPECT_EQ(SidebarRules::selection(LibrarySection::discover, true, std::nullopt),
              Item::ofSection(LibrarySection::discover));
    EXPECT_EQ(SidebarRules::selection(LibrarySection::discover, false, mixes), Item::ofSection(LibrarySection::discover));
}

TEST(LibraryViewRulesTest, PagedListStateAndFooter)
{
    using ListRules::Footer;
    using ListRules::State;
    // Idle counts as progress even with 3 items already present. Failed wins over 5 items. Loaded
    // splits on the count: 0 gives empty, 1 gives list.
    EXPECT_EQ(ListRules::state(ListPhase::idle(), 3), State::progress);
    EXPECT_EQ(ListRules::state(ListPhase::loading(), 0), State::progress);
    EXPECT_EQ(ListRules::state(ListPhase::failed(QStringLiteral("down")), 5), State::failed);
    EXPECT_EQ(ListRules::state(ListPhase::loaded(), 0), State::empty);
    EXPECT_EQ(ListRules::state(ListPhase::loaded(), 1), State::list);

    const std::optional<QString> label = QStringLiteral("100 of 523");
    // The error text holds "%d" so the check also shows it reaches the footer unchanged rather
    // than being formatted.
    const std::optional<QString> error = QStringLiteral("50%d done");
    // Footer priority as the four cases trace it: the boolean first gives progress with no text,
    // then an error, then the count label. With neither error nor label, the result is a default
    // Footer.
    EXPECT_EQ(ListRules::footer(true, error, label), (Footer{Footer::Kind::progress, {}}));
    EXPECT_EQ(ListRules::footer(false, error, label), (Footer{Footer::Kind::error, *error}));
    EXPECT_EQ(ListRules::footer(false, std::nullopt, label), (Footer{Footer::Kind::count, *label}));
    EXPECT_EQ(ListRules::footer(false, std::nullopt, std::nullopt), Footer{});
}

TEST(LibraryViewRulesTest, OutputButtonNamesTheSelection)
{
    // The device list holds this Mac plus two remote devices, so names can be looked up for both
    // members of the three-output selection.
    const QList<OutputDevice> devices{OutputDevice::thisMac(), viewRulesDevice("k", "Kitchen"),
                                      viewRulesDevice("l", "Living")};
    EXPECT_EQ(PickerRules::buttonTitle(OutputSelection::thisMac(), devices), QStringLiteral("This Computer"));
    EXPECT_EQ(PickerRules::buttonSymbol(OutputSelection::thisMac()), QStringLiteral("hifispeaker"));
    const OutputSelection three(OutputDevice::thisMacID(), {viewRulesID("k"), viewRulesID("l")});
    // This Mac leading with two members is titled with the leader's name plus the member count,
    // "This Computer + 2", and gets the ".2" symbol variant.
    EXPECT_EQ(PickerRules::buttonTitle(three, devices), QStringLiteral("This Computer + 2"));
    EXPECT_EQ(PickerRules::buttonSymbol(three), QStringLiteral("hifispeaker.2"));
    // A leader id that matches no device falls back to "Speaker". An empty device list still names
    // this Mac, so its title does not depend on the list.
    EXPECT_EQ(PickerRules::buttonTitle(OutputSelection(viewRulesID("gone"), {}), devices), QStringLiteral("Speaker"));
    EXPECT_EQ(PickerRules::buttonTitle(OutputSelection::thisMac(), {}), QStringLiteral("This Computer"));
}

TEST(LibraryViewRulesTest, OutputRowsCarryTheirStates)
{
    using Row = PickerRules::Row;
    const OutputDevice kitchen = viewRulesDevice("k", "Kitchen");
    // Picky is available but has an empty groupable set. Off is unavailable. Group is an
    // unavailable group device passed in the second list.
    const OutputDevice picky = viewRulesDevice("p", "Picky", true, false, QSet<OutputDevice::ID>{});
    const OutputDevice off = viewRulesDevice("o", "Off", false);
    const OutputDevice group = viewRulesDevice("g", "Group", false, true);
    const OutputSelection selection(OutputDevice::thisMacID(), {viewRulesID("k")});
    // The expected list pairs each row's integer kind with its text. The headers This Computer,
    // Speakers and Groups share kind 0, and the hint text keeps its "%s" unchanged.
    const auto rows = PickerRules::rows(selection, {kitchen, picky, off}, {group}, QStringLiteral("hint %s"));
    QStringList kinds;
    for (const Row& row : rows)
        kinds << QString::number(int(row.kind)) + QLatin1Char(':') + row.text;
    EXPECT_EQ(kinds, (QStringList{"0:This Computer", "1:This Computer", "0:Speakers", "1:Kitchen", "1:Picky", "1:Off", "0:Groups",
                                  "2:Group", "3:hint %s"}));
    // Index 1 is this Mac's row, the leader of the selection. It is checked, shows the leader mark
    // and carries the tooltip about transport and now-playing.
    const Row& thisMac = rows.at(1);
    EXPECT_TRUE(thisMac.checked);
    EXPECT_TRUE(thisMac.showsLeader);
    EXPECT_EQ(thisMac.tooltip, QStringLiteral("Transport and now-playing follow this output"));
    EXPECT_EQ(thisMac.identifier(), QStringLiteral("library.output.this-mac"));
    // Kitchen is a member but not the leader: checked, with no leader mark and no tooltip.
    EXPECT_TRUE(rows.at(3).checked);
    EXPECT_FALSE(rows.at(3).showsLeader);
    EXPECT_TRUE(rows.at(3).tooltip.isEmpty());
    // Picky's empty groupable set disables its check box but leaves its only action enabled. Off,
    // being unavailable, has both disabled, as does the unavailable group row at index 7 for its
    // only action.
    const Row& refused = rows.at(4);
    EXPECT_FALSE(refused.checkEnabled);
    EXPECT_TRUE(refused.onlyEnabled);
    const Row& unavailable = rows.at(5);
    EXPECT_FALSE(unavailable.checkEnabled);
    EXPECT_FALSE(unavailable.onlyEnabled);
    EXPECT_FALSE(rows.at(7).onlyEnabled);
    // The Speakers header at index 2 is spaced from what precedes it, while the first header is
    // not.
    EXPECT_TRUE(rows.at(2).spaced);
    EXPECT_FALSE(rows.at(0).spaced);

    // With no devices, no groups and no hint, only two rows remain. This Mac alone shows no leader
    // mark and its check stays enabled.
    const auto alone = PickerRules::rows(OutputSelection::thisMac(), {}, {}, std::nullopt);
    ASSERT_EQ(alone.size(), 2);
    EXPECT_FALSE(alone.at(1).showsLeader);
    EXPECT_TRUE(alone.at(1).checkEnabled);
}
