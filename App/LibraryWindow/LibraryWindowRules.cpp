/*
 * Decides what the library window shows, as plain functions of connection state and selection.
 * These decisions cover which content fills the list column, which detail or placeholder fills the
 * next one, the status while not connected with its actions' titles and identifiers, the window
 * title and subtitle, whether server discovery is offered, and the toolbar flags. content and
 * detail both check the connection first, so a library that is not connected gets the status
 * content and a default Detail. LibraryStatusView turns each status action into a button.
 */
#include "LibraryWindowRules.h"

#include "LibraryBrowser/FallbackText.h"
#include "LibraryBrowser/MDIIcon.h"
#include "Support/ControlCharacters.h"

#include <QCoreApplication>

namespace Tavlen::LibraryWindowRules {

namespace {

using Kind = LibraryBrowser::LibraryBrowserModel::Connection::Kind;
using LibraryBrowser::LibrarySection;

QString libraryWindowText(const char* text)
{
    return QCoreApplication::translate("LibraryWindowView", text);
}

Detail libraryWindowPlaceholder(QString title, QString symbol, QString description = {})
{
    return Detail{Detail::Kind::placeholder, std::move(title), std::move(symbol), std::move(description)};
}

} // namespace

Content content(const ColumnInputs& inputs)
{
    // Any state but connected, including idle, shows the status.
    if (inputs.connection != Kind::connected)
        return Content::status;
    // A search overrides the section, whichever it is.
    if (inputs.isSearching)
        return Content::searchResults;
    switch (inputs.section) {
    case LibrarySection::artists:
        return Content::artists;
    case LibrarySection::albums:
        return Content::albums;
    case LibrarySection::playlists:
        return Content::playlists;
    case LibrarySection::discover:
        // Discover without a discover model shows nothing.
        return inputs.hasDiscover ? Content::discover : Content::nothing;
    case LibrarySection::favorites:
        return Content::favorites;
    case LibrarySection::radio:
        return Content::radio;
    }
    // Reached only for a value outside the listed cases.
    return Content::nothing;
}

Detail detail(const ColumnInputs& inputs)
{
    if (inputs.connection != Kind::connected)
        return Detail{};
    switch (inputs.section) {
    case LibrarySection::artists:
        if (!inputs.hasSelectedArtist)
            return libraryWindowPlaceholder(libraryWindowText("Select an artist"), QStringLiteral("music.mic"));
        return Detail{Detail::Kind::artistAlbums, {}, {}, {}};
    case LibrarySection::albums:
        if (!inputs.hasSelectedAlbum)
            return libraryWindowPlaceholder(libraryWindowText("Select an album"), QStringLiteral("square.stack"));
        return Detail{Detail::Kind::trackList, {}, {}, {}};
    case LibrarySection::playlists:
        if (!inputs.hasSelectedPlaylist)
            return libraryWindowPlaceholder(libraryWindowText("Select a playlist"), QStringLiteral("music.note.list"));
        return Detail{Detail::Kind::trackList, {}, {}, {}};
    case LibrarySection::discover: {
        // A selected row counts only with a discover model. Without one, the placeholder reads
        // "Discover" and MDIIcon is given no icon.
        const auto& row = inputs.hasDiscover ? inputs.selectedDiscoverRow : std::nullopt;
        return libraryWindowPlaceholder(row ? row->name : libraryWindowText("Discover"),
                                        LibraryBrowser::MDIIcon::symbol(row ? row->icon : std::nullopt),
                                        libraryWindowText("Double-click an item to play it."));
    }
    case LibrarySection::favorites:
        return Detail{Detail::Kind::favorites, {}, {}, {}};
    case LibrarySection::radio:
        // Radio always shows a placeholder, never a detail view.
        return libraryWindowPlaceholder(libraryWindowText("Radio"), QStringLiteral("antenna.radiowaves.left.and.right"),
                                        libraryWindowText("Double-click a station to play it."));
    }
    return Detail{};
}

Status status(const LibraryBrowser::LibraryBrowserModel::Connection& connection, const QString& sourceName,
              bool anySourceSetUp)
{
    Status result;
    switch (connection.kind) {
    case Kind::connected:
        return result;
    // Idle and connecting both show progress. For example, the source name "Home" gives
    // "Connecting to Home…".
    case Kind::idle:
    case Kind::connecting:
        result.kind = Status::Kind::connecting;
        // The name goes in as it is shown, a field of its own: no format string is built from it.
        result.label = libraryWindowText("Connecting to ") + Support::shownOnOneLine(sourceName) + QStringLiteral("\u2026");
        return result;
    case Kind::failed:
        break;
    }
    result.kind = Status::Kind::failed;
    result.symbol = QStringLiteral("exclamationmark.triangle");
    result.title = libraryWindowText("Can't open the library");
    result.description = connection.message;
    // A failure that needs no settings offers Retry alone.
    if (!connection.needsSettings) {
        result.actions = {Status::Action::retry};
        return result;
    }
    result.actions = {Status::Action::chooseMusicFolder, Status::Action::setUpMusicAssistant};
    // When some source is set up, the connection's own symbol, title and message stay. With none
    // set up, a generic no-source message replaces them.
    if (!anySourceSetUp) {
        result.symbol = QStringLiteral("music.note.house");
        result.title = libraryWindowText("No music source");
        result.description =
            libraryWindowText("Choose a folder of music on this computer, or set up a Music Assistant server.");
    }
    return result;
}

QString actionTitle(Status::Action action)
{
    switch (action) {
    case Status::Action::retry:
        return libraryWindowText("Retry");
    case Status::Action::chooseMusicFolder:
        return libraryWindowText("Choose Music Folder\u2026");
    case Status::Action::setUpMusicAssistant:
        return libraryWindowText("Set Up Music Assistant\u2026");
    }
    return {};
}

QString actionIdentifier(Status::Action action)
{
    switch (action) {
    case Status::Action::retry:
        return QStringLiteral("library.retry");
    case Status::Action::chooseMusicFolder:
        return QStringLiteral("library.chooseFolder");
    case Status::Action::setUpMusicAssistant:
        return QStringLiteral("library.setUpMusicAssistant");
    }
    return {};
}

QString subtitle(const LibraryBrowser::FallbackStatus& status, const QString& selectedID,
                 const QString& musicAssistantID, const std::optional<QString>& libraryName)
{
    const QString base = LibraryBrowser::FallbackText::subtitle(status);
    // The library name is added only for a non-empty Music Assistant id that is selected and has a
    // known name. For example, base "A" and name "Home" give "A · Home".
    if (!musicAssistantID.isEmpty() && selectedID == musicAssistantID && libraryName)
        return base + QStringLiteral(" \u00B7 ") + *libraryName;
    return base;
}

QString windowTitle(const QString& subtitle)
{
    const QString title = libraryWindowText("Library");
    if (subtitle.isEmpty())
        return title;
    // For example, the subtitle "Music" gives "Library — Music", and an empty subtitle gives the
    // title alone.
    return title + QStringLiteral(" \u2014 ") + Support::shownOnOneLine(subtitle);
}

bool showsDiscovery(const QString& preferredID, const QString& selectedID, const QString& musicAssistantID,
                    bool hasChosenServer, bool connected, bool needsSettings)
{
    // Discovery is offered only when Music Assistant is preferred, no server is chosen and
    // settings are not needed. It then shows unless Music Assistant is already selected and
    // connected.
    if (musicAssistantID.isEmpty() || preferredID != musicAssistantID)
        return false;
    if (hasChosenServer || needsSettings)
        return false;
    return selectedID != musicAssistantID || !connected;
}

Toolbar toolbar(bool canEditPlaylists, bool hasRadioSection, bool connected)
{
    // Copies the three flags into the aggregate in order.
    return Toolbar{canEditPlaylists, hasRadioSection, connected};
}

} // namespace Tavlen::LibraryWindowRules
