// The library window's rules as tables: content and detail routing, the connection status, the
// subtitle and window title, the discovery banner and the toolbar state.
#include "LibraryWindow/LibraryWindowRules.h"

#include <gtest/gtest.h>

using LibraryBrowser::FallbackStatus;
using LibraryBrowser::LibrarySection;
using MusicBackendKit::RecommendationRow;
using Tavlen::LibraryWindowRules::ColumnInputs;
using Tavlen::LibraryWindowRules::Content;
using Tavlen::LibraryWindowRules::Detail;
using ConnectionKind = LibraryBrowser::LibraryBrowserModel::Connection::Kind;

namespace {

// Table tests for the library window's pure rule functions, each fed rows of inputs with the
// expected result. Each row carries an id that goes into SCOPED_TRACE, so a failing expectation
// names its row. Results are compared field by field or with operator==. The helpers in the
// anonymous namespace build the inputs: a connected ColumnInputs for one section, a placeholder
// Detail from plain literals, a shelf RecommendationRow and a FallbackStatus whose display names
// are derived from its ids. No state is shared between tests, and every call goes straight to a
// free function in Tavlen::LibraryWindowRules.
struct WindowRoutingCase {
    const char* id;
    ColumnInputs inputs;
    Content content;
    Detail detail;
};

// Only connection and section are set. Every other field keeps the default of ColumnInputs, which
// the cases read as not searching, with nothing selected and no discover model.
ColumnInputs windowRoutingConnected(LibrarySection section)
{
    ColumnInputs inputs;
    inputs.connection = ConnectionKind::connected;
    inputs.section = section;
    return inputs;
}

// Converts the literals with QString::fromUtf8 so the table can stay in plain C strings. The
// description is optional because the artist, album and playlist placeholders carry only a title
// and a symbol.
Detail windowRoutingPlaceholder(const char* title, const char* symbol, const char* description = "")
{
    return Detail{Detail::Kind::placeholder, QString::fromUtf8(title), QString::fromUtf8(symbol),
                  QString::fromUtf8(description)};
}

// Only the name and the optional icon vary between rows; the other arguments are fixed. The cases
// below expect a row with an icon to route to the "square.stack" symbol, and a row without one to
// fall back to "sparkles".
RecommendationRow windowRoutingRow(const char* name, std::optional<QString> icon)
{
    return RecommendationRow(QStringLiteral("p"), QStringLiteral("mixes"), QString::fromUtf8(name), std::nullopt,
                             std::move(icon), true, RecommendationRow::Kind::shelf, std::nullopt);
}

// The cases are built in order, and the discover inputs are one variable changed step by step.
// Each later discover case inherits hasDiscover = true and replaces the selected row set before
// it.
std::vector<WindowRoutingCase> windowRoutingCases()
{
    std::vector<WindowRoutingCase> cases;
    // One case per kind that is not connected, each with searching and the radio section switched
    // on. This shows that neither a search nor a section can pull the content away from the
    // status, and that the detail is then empty.
    for (const auto kind : {ConnectionKind::idle, ConnectionKind::connecting, ConnectionKind::failed}) {
        ColumnInputs inputs;
        inputs.connection = kind;
        inputs.isSearching = true;
        inputs.section = LibrarySection::radio;
        // The status shows once: the detail column stays empty beside it.
        cases.push_back({"not connected", inputs, Content::status, Detail{Detail::Kind::nothing, {}, {}, {}}});
    }
    // While connected, searching switches only the content, to search results. The detail is still
    // chosen from the section, here the album placeholder.
    ColumnInputs searching = windowRoutingConnected(LibrarySection::albums);
    searching.isSearching = true;
    cases.push_back({"searching keeps the section's detail", searching, Content::searchResults,
                     windowRoutingPlaceholder("Select an album", "square.stack")});
    cases.push_back({"artists, none selected", windowRoutingConnected(LibrarySection::artists), Content::artists,
                     windowRoutingPlaceholder("Select an artist", "music.mic")});
    // A selected artist turns the detail from the placeholder into the artistAlbums kind, with an
    // empty title, symbol and description.
    ColumnInputs artist = windowRoutingConnected(LibrarySection::artists);
    artist.hasSelectedArtist = true;
    cases.push_back({"artists, selected", artist, Content::artists, Detail{Detail::Kind::artistAlbums, {}, {}, {}}});
    cases.push_back({"albums, none selected", windowRoutingConnected(LibrarySection::albums), Content::albums,
                     windowRoutingPlaceholder("Select an album", "square.stack")});
    ColumnInputs album = windowRoutingConnected(LibrarySection::albums);
    album.hasSelectedAlbum = true;
    cases.push_back({"albums, selected", album, Content::albums, Detail{Detail::Kind::trackList, {}, {}, {}}});
    cases.push_back({"playlists, none selected", windowRoutingConnected(LibrarySection::playlists), Content::playlists,
                     windowRoutingPlaceholder("Select a playlist", "music.note.list")});
    ColumnInputs playlist = windowRoutingConnected(LibrarySection::playlists);
    playlist.hasSelectedPlaylist = true;
    cases.push_back({"playlists, selected", playlist, Content::playlists, Detail{Detail::Kind::trackList, {}, {}, {}}});
    // With no discover model the content is nothing, yet the detail still shows the Discover
    // placeholder with its hint.
    cases.push_back({"discover without a discover model", windowRoutingConnected(LibrarySection::discover),
                     Content::nothing, windowRoutingPlaceholder("Discover", "sparkles", "Double-click an item to play it.")});
    ColumnInputs discover = windowRoutingConnected(LibrarySection::discover);
    discover.hasDiscover = true;
    cases.push_back({"discover without a selected row", discover, Content::discover,
                     windowRoutingPlaceholder("Discover", "sparkles", "Double-click an item to play it.")});
    // hasDiscover is still true from the case above. A selected row with an icon keeps the generic
    // description but takes the row's name as its title and "square.stack" as its symbol.
    discover.selectedDiscoverRow = windowRoutingRow("Mixes", QStringLiteral("mdi-album"));
    cases.push_back({"discover with a selected row", discover, Content::discover,
                     windowRoutingPlaceholder("Mixes", "square.stack", "Double-click an item to play it.")});
    // A name holding "%1" must come through literally as the title, so the rule may not pass it
    // through a format call. Without an icon the symbol falls back to "sparkles".
    discover.selectedDiscoverRow = windowRoutingRow("%1 Mixes", std::nullopt);
    cases.push_back({"a row name is no format string", discover, Content::discover,
                     windowRoutingPlaceholder("%1 Mixes", "sparkles", "Double-click an item to play it.")});
    cases.push_back({"favorites", windowRoutingConnected(LibrarySection::favorites), Content::favorites,
                     Detail{Detail::Kind::favorites, {}, {}, {}}});
    // Both album and playlist are marked selected, yet the radio section still gives its fixed
    // placeholder: selections of other sections are ignored here.
    ColumnInputs radio = windowRoutingConnected(LibrarySection::radio);
    radio.hasSelectedAlbum = true;
    radio.hasSelectedPlaylist = true;
    cases.push_back({"radio whatever the selection", radio, Content::radio,
                     windowRoutingPlaceholder("Radio", "antenna.radiowaves.left.and.right",
                                              "Double-click a station to play it.")});
    return cases;
}

// The name lambda maps "folder" to "Local Folder" and any other id to "Music Assistant". For
// example, ("musicAssistant", "folder") gives a preferredName of "Music Assistant" and an
// activeName of "Local Folder".
FallbackStatus windowTitleStatus(const char* preferred, const char* active)
{
    const auto name = [](const QString& id) {
        return id == QStringLiteral("folder") ? QStringLiteral("Local Folder") : QStringLiteral("Music Assistant");
    };
    FallbackStatus status;
    status.preferredID = QString::fromUtf8(preferred);
    status.preferredName = name(status.preferredID);
    status.activeID = QString::fromUtf8(active);
    status.activeName = name(status.activeID);
    return status;
}

} // namespace

// Runs content() and detail() on every case. The detail kind is compared as an int, which gtest
// can print, and the title, symbol and description are each checked on their own.
TEST(LibraryWindowRulesTest, RoutesContentAndDetailByConnectionSearchAndSection)
{
    for (const WindowRoutingCase& c : windowRoutingCases()) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Tavlen::LibraryWindowRules::content(c.inputs), c.content);
        const Detail detail = Tavlen::LibraryWindowRules::detail(c.inputs);
        EXPECT_EQ(int(detail.kind), int(c.detail.kind));
        EXPECT_EQ(detail.title, c.detail.title);
        EXPECT_EQ(detail.symbol, c.detail.symbol);
        EXPECT_EQ(detail.description, c.detail.description);
    }
}

TEST(LibraryWindowRulesTest, StatusConnectsRetriesOrOffersBothWaysToASource)
{
    using Tavlen::LibraryWindowRules::Status;
    using Connection = LibraryBrowser::LibraryBrowserModel::Connection;
    using Action = Status::Action;
    const QString name = QStringLiteral("Music Assistant");
    const QString notSetUp = QStringLiteral("Add a Music Assistant server under Settings \u203A Music Assistant.");
    // Builds a failed Status: the second field stays empty, and only the symbol, title,
    // description and actions vary between failure rows.
    const auto failed = [](const char* symbol, const char* title, QString description, QList<Action> actions) {
        return Status{Status::Kind::failed, {}, QString::fromUtf8(symbol), QString::fromUtf8(title),
                      std::move(description), std::move(actions)};
    };
    // A connecting status carries only its progress label. Every other field is empty.
    const Status connecting{Status::Kind::connecting, QStringLiteral("Connecting to Music Assistant\u2026"), {}, {}, {},
                            {}};
    struct Row {
        const char* id;
        Connection connection;
        bool anySourceSetUp;
        Status expected;
    };
    // The rows map idle like connecting, even with a source set up, and map connected to a default
    // Status. A plain failure keeps its message literally (the "%1" is not substituted) and offers
    // only Retry. A failure that needs settings offers both ways to a source. Its message and
    // symbol depend on anySourceSetUp: with no source set up the window uses a message of its own;
    // with another source set up it shows the source's message.
    const Row rows[] = {
        {"idle", Connection::idle(), true, connecting},
        {"connecting", Connection::connecting(), false, connecting},
        {"connected", Connection::connected(), false, Status{}},
        {"a failure to retry", Connection::failed(QStringLiteral("%1 refused"), false), false,
         failed("exclamationmark.triangle", "Can't open the library", QStringLiteral("%1 refused"), {Action::retry})},
        {"no source set up: one message of the window's own and both ways", Connection::failed(notSetUp, true), false,
         failed("music.note.house", "No music source",
                QStringLiteral("Choose a folder of music on this computer, or set up a Music Assistant server."),
                {Action::chooseMusicFolder, Action::setUpMusicAssistant})},
        {"this source not set up, another one is: its message and both ways", Connection::failed(notSetUp, true), true,
         failed("exclamationmark.triangle", "Can't open the library", notSetUp,
                {Action::chooseMusicFolder, Action::setUpMusicAssistant})},
    };
    // Each row is checked with Status's operator==, so every field must match, including the order
    // of the actions.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Tavlen::LibraryWindowRules::status(row.connection, name, row.anySourceSetUp), row.expected);
    }
    // Each action has a button title and an identifier. The view tests look buttons up by these
    // identifiers, for example "library.chooseFolder" and "library.retry".
    EXPECT_EQ(Tavlen::LibraryWindowRules::actionTitle(Action::chooseMusicFolder), QStringLiteral("Choose Music Folder\u2026"));
    EXPECT_EQ(Tavlen::LibraryWindowRules::actionIdentifier(Action::chooseMusicFolder), QStringLiteral("library.chooseFolder"));
    EXPECT_EQ(Tavlen::LibraryWindowRules::actionTitle(Action::setUpMusicAssistant),
              QStringLiteral("Set Up Music Assistant\u2026"));
    EXPECT_EQ(Tavlen::LibraryWindowRules::actionIdentifier(Action::setUpMusicAssistant),
              QStringLiteral("library.setUpMusicAssistant"));
    EXPECT_EQ(Tavlen::LibraryWindowRules::actionTitle(Action::retry), QStringLiteral("Retry"));
    EXPECT_EQ(Tavlen::LibraryWindowRules::actionIdentifier(Action::retry), QStringLiteral("library.retry"));
}

TEST(LibraryWindowRulesTest, SubtitleAddsTheLibraryNameOnlyWhileMusicAssistantIsActive)
{
    using Tavlen::LibraryWindowRules::subtitle;
    using Tavlen::LibraryWindowRules::windowTitle;
    // The id that subtitle() treats as Music Assistant. It is also the selected id in the Music
    // Assistant rows.
    const QString ma = QStringLiteral("musicAssistant");
    const QString home = QStringLiteral("Home");
    struct Row {
        const char* id;
        FallbackStatus status;
        QString selected;
        std::optional<QString> libraryName;
        QString expected;
    };
    // The rows show the rules. A folder standing in gives its own name plus the unavailable
    // preferred source, without the library name "Home". Music Assistant in use adds "· Home" only
    // when a library name is present. A folder that is also preferred drops the library name.
    const Row rows[] = {
        {"folder standing in", windowTitleStatus("musicAssistant", "folder"), QStringLiteral("folder"), home,
         QStringLiteral("Local Folder (Music Assistant unavailable)")},
        {"Music Assistant with a library name", windowTitleStatus("musicAssistant", "musicAssistant"), ma, home,
         QStringLiteral("Music Assistant \u00B7 Home")},
        {"Music Assistant without one", windowTitleStatus("musicAssistant", "musicAssistant"), ma, std::nullopt,
         QStringLiteral("Music Assistant")},
        {"folder preferred", windowTitleStatus("folder", "folder"), QStringLiteral("folder"), home,
         QStringLiteral("Local Folder")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(subtitle(row.status, row.selected, ma, row.libraryName), row.expected);
    }
    // windowTitle puts "Library — " before a subtitle that is not empty. An empty subtitle gives
    // the bare "Library".
    EXPECT_EQ(windowTitle(QStringLiteral("Local Folder (Music Assistant unavailable)")),
              QStringLiteral("Library \u2014 Local Folder (Music Assistant unavailable)"));
    EXPECT_EQ(windowTitle(QString()), QStringLiteral("Library"));
}

TEST(LibraryWindowRulesTest, BannerShowsWhileMusicAssistantIsPreferredUnchosenAndNotInUse)
{
    const QString ma = QStringLiteral("musicAssistant");
    const QString folder = QStringLiteral("folder");
    struct Row {
        const char* id;
        QString preferred;
        QString selected;
        bool chosen;
        bool connected;
        bool needsSettings;
        bool shows;
    };
    // The rows cover the banner rule. It shows only when Music Assistant is preferred, no server
    // has been chosen, settings are not needed, and Music Assistant is either not the selected
    // source or not connected.
    const Row rows[] = {
        {"folder standing in", ma, folder, false, true, false, true},
        {"Music Assistant connected", ma, ma, false, true, false, false},
        {"Music Assistant failed", ma, ma, false, false, false, true},
        {"Music Assistant not preferred", folder, folder, false, false, false, false},
        {"a server chosen", ma, folder, true, false, false, false},
        // The status names the way to set Music Assistant up: no second message under it.
        {"Music Assistant not set up", ma, ma, false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Tavlen::LibraryWindowRules::showsDiscovery(row.preferred, row.selected, ma, row.chosen, row.connected,
                                                             row.needsSettings),
                  row.shows);
    }
}

TEST(LibraryWindowRulesTest, ToolbarShowsByCapabilityAndEnablesByConnection)
{
    using Tavlen::LibraryWindowRules::Toolbar;
    using Tavlen::LibraryWindowRules::toolbar;
    // In each combination checked, the three arguments carry through one to one into the three
    // Toolbar fields.
    EXPECT_EQ(toolbar(false, false, true), (Toolbar{false, false, true}));
    EXPECT_EQ(toolbar(true, true, false), (Toolbar{true, true, false}));
    EXPECT_EQ(toolbar(true, false, true), (Toolbar{true, false, true}));
}
