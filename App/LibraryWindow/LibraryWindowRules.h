// What the library window shows, as plain functions of model values: the content and detail
// columns (connection first, then search, then the section), the subtitle and window title,
// whether the discovery banner shows, and the toolbar's state. The window reads the values from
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
    enum class Kind { status, placeholder, artistAlbums, trackList, favorites };
    Kind kind = Kind::status;
    // placeholder only
    QString title;
    QString symbol;
    QString description;

    friend bool operator==(const Detail&, const Detail&) = default;
};

Content content(const ColumnInputs& inputs);
Detail detail(const ColumnInputs& inputs);

// The fallback subtitle, with " · " and the library name when Music Assistant is the active
// source and its selection names a library.
QString subtitle(const LibraryBrowser::FallbackStatus& status, const QString& selectedID,
                 const QString& musicAssistantID, const std::optional<QString>& libraryName);
// "Library — " and the subtitle, or "Library" without one.
QString windowTitle(const QString& subtitle);

// Music Assistant preferred, no server chosen, and another source standing in or the model not
// connected.
bool showsDiscovery(const QString& preferredID, const QString& selectedID, const QString& musicAssistantID,
                    bool hasChosenServer, bool connected);

struct Toolbar {
    bool showsPlaylistItems = false; // "New Playlist" and "Import Playlist…"
    bool showsAddRadio = false;
    bool buttonsEnabled = false;     // every button but the output picker

    friend bool operator==(const Toolbar&, const Toolbar&) = default;
};

Toolbar toolbar(bool canEditPlaylists, bool hasRadioSection, bool connected);

} // namespace Tavlen::LibraryWindowRules
