// What the library window shows, as plain functions of model values: the content and detail
// columns (connection first, then search, then the section), the connection status while not
// connected, the subtitle and window title, whether the discovery banner shows, and the
// toolbar's state. The window reads the values from
// its models and applies the answers; tests check the rules by tables.
#pragma once

#include "LibraryBrowser/FallbackStatus.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySection.h"
#include "MusicBackendKit/RecommendationRow.h"

#include <QString>

#include <optional>

namespace Tavlen::LibraryWindowRules {

// The model values the columns are chosen by.
struct ColumnInputs {
    LibraryBrowser::LibraryBrowserModel::Connection::Kind connection =
        LibraryBrowser::LibraryBrowserModel::Connection::Kind::idle;
    bool isSearching = false;
    LibraryBrowser::LibrarySection section = LibraryBrowser::LibrarySection::artists;
    bool hasDiscover = false;
    // The discover model's selected row, when it has one among its loaded rows.
    std::optional<MusicBackendKit::RecommendationRow> selectedDiscoverRow;
    bool hasSelectedArtist = false;
    bool hasSelectedAlbum = false;
    bool hasSelectedPlaylist = false;
};

enum class Content { status, searchResults, artists, albums, playlists, discover, nothing, favorites, radio };

struct Detail {
    enum class Kind { nothing, placeholder, artistAlbums, trackList, favorites };
    Kind kind = Kind::nothing;
    // placeholder only
    QString title;
    QString symbol;
    QString description;

    friend bool operator==(const Detail&, const Detail&) = default;
};

// While not connected the status shows once, in the content column; the detail column is then
// an empty area.
Content content(const ColumnInputs& inputs);
Detail detail(const ColumnInputs& inputs);

// The connection status (LibraryStatusView).
struct Status {
    enum class Kind { nothing, connecting, failed };
    enum class Action { retry, chooseMusicFolder, setUpMusicAssistant };
    Kind kind = Kind::nothing;
    QString label;       // connecting: "Connecting to " + the source's name + "…"
    QString symbol;      // failed
    QString title;       // failed
    QString description; // failed
    QList<Action> actions;

    friend bool operator==(const Status&, const Status&) = default;
};

// idle and connecting: the progress label; connected: nothing. A failure the source can retry:
// "Can't open the library", the message as it came, "Retry". A source that is not set up is no
// dead end: the two ways to a library, "Choose Music Folder…" and "Set Up Music Assistant…",
// under the message; with no source set up at all (`anySourceSetUp` false) the message is one of
// the window's own that names both ways.
Status status(const LibraryBrowser::LibraryBrowserModel::Connection& connection, const QString& sourceName,
              bool anySourceSetUp);
// "Retry", "Choose Music Folder…", "Set Up Music Assistant…"; and their identifiers.
QString actionTitle(Status::Action action);
QString actionIdentifier(Status::Action action);

// The fallback subtitle, with " · " and the library name when Music Assistant is the active
// source and its selection names a library.
QString subtitle(const LibraryBrowser::FallbackStatus& status, const QString& selectedID,
                 const QString& musicAssistantID, const std::optional<QString>& libraryName);
// "Library — " and the subtitle, or "Library" without one.
QString windowTitle(const QString& subtitle);

// Music Assistant preferred, no server chosen, and another source standing in or the model not
// connected; never while the source is not set up (`needsSettings`), whose status names the way
// to set up Music Assistant itself.
bool showsDiscovery(const QString& preferredID, const QString& selectedID, const QString& musicAssistantID,
                    bool hasChosenServer, bool connected, bool needsSettings = false);

struct Toolbar {
    bool showsPlaylistItems = false; // "New Playlist" and "Import Playlist…"
    bool showsAddRadio = false;
    bool buttonsEnabled = false;     // every button but the output picker

    friend bool operator==(const Toolbar&, const Toolbar&) = default;
};

Toolbar toolbar(bool canEditPlaylists, bool hasRadioSection, bool connected);

} // namespace Tavlen::LibraryWindowRules
