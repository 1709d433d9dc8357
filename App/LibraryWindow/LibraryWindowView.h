// The root of the library window: a toolbar (output picker, "New Playlist", "Import Playlist…",
// "Refresh", "Add Radio URL…", the search field) above a three-column splitter of sidebar,
// content and detail. It keeps no library state: it holds the active LibraryBrowserModel of the
// player model's library sources and routes it into every column, toolbar rule and the search
// field, rebinding all of them when the sources replace the model.
//
// The player model's own library objects (sources, output picker, Music Assistant selection)
// come in through the Environment, which the application fills from the player model.
//
// Routing (LibraryWindowRules): not connected -> the connection status once, in the content
// column, with an empty detail column; searching -> the search results in content; otherwise by
// section. A source that is not set up is no dead end: its status offers "Choose Music Folder…"
// and "Set Up Music Assistant…" (the application's actions). The discovery banner (made by the
// application) sits under the content column while Music Assistant is preferred, no server is
// chosen, and another source stands in or the model is not connected (not while the status asks
// to set a source up).
//
// Life cycle: appeared() runs in a queued call after a non-spontaneous show and again after a
// model switch while shown; disappeared() runs on a non-spontaneous hide or close, on the model
// last shown (minimising is neither). Each not-connected -> connected edge of the shown model
// (a switch to a connected model included) starts an unkept output refresh. The window title is
// "Library — " and the subtitle, or "Library" without one.
//
// Lifetimes: every task started here holds what it works on by value (LibraryWindowTasks).
//
// Keyboard: a row opened from the keyboard in a content list (Return or Space, LibraryListView)
// hands the focus to what it opened in the detail column.
//
// Content: the artist, album and playlist lists (ArtistListView, AlbumListView, PlaylistListView), a
// plain-title paged list for radio until its view lands, the search results (SearchResultsView). Detail: the
// artist's albums (ArtistAlbumsView) and the track list (TrackListView). Their artwork comes from
// the environment's source controller (artwork()), read when each load starts.
//
// Main thread.
#pragma once

#include "LibraryWindowRules.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QToolBar;

namespace LibraryBrowser {
class LibraryBrowserModel;
class LibraryFallbackController;
class LibrarySourceController;
class OutputPickerModel;
}

namespace Tavlen {

class AddRadioSheetPresenter;
class ArtistAlbumsView;
class LibrarySidebarView;
class LibraryStatusView;
class MusicAssistantSelectionState;
class OutputPickerView;
class PagedListView;
class PlaceholderView;
class PlayerModel;
class PlaylistEditingModifier;
class SearchResultsView;
class TrackListView;

class LibraryWindowView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumContentWidth = 720;
    static constexpr int minimumContentHeight = 420;

    // What the application supplies: the player model's library sources and output picker model,
    // the Music Assistant source's id and the server selection (for the subtitle and the banner),
    // the discovery banner (made for a parent), the folder chooser and the Settings window.
    struct Environment {
        // Also the artwork cache of the active source (artwork()) and whether any source is set up.
        LibraryBrowser::LibrarySourceController* sources = nullptr;
        LibraryBrowser::OutputPickerModel* outputPicker = nullptr;
        QString musicAssistantID;
        MusicAssistantSelectionState* musicAssistantSelection = nullptr;
        std::function<QWidget*(QWidget* parent)> makeDiscoveryBanner;
        // "Choose Music Folder…": the folder chooser, whose folder becomes the music folder.
        std::function<void()> chooseMusicFolder;
        // Brings the Settings window up; "Set Up Music Assistant…" stores its Music Assistant tab
        // as the one to show first.
        std::function<void()> openSettings;
    };

    LibraryWindowView(PlayerModel& player, LibraryBrowser::LibraryFallbackController& fallback, Environment environment,
                      QWidget* parent = nullptr);
    ~LibraryWindowView() override;

    // The model shown; null before the sources have one.
    const std::shared_ptr<LibraryBrowser::LibraryBrowserModel>& model() const { return model_; }
    QString subtitle() const { return subtitle_; }
    LibraryWindowRules::Content content() const { return content_; }
    LibraryWindowRules::Detail detail() const { return detail_; }
    bool showsDiscovery() const { return showsDiscovery_; }

Q_SIGNALS:
    void subtitleChanged();

protected:
    void showEvent(QShowEvent* event) override;
    // Tab in reading order: sidebar, content column, detail column, then the toolbar's fields.
    bool focusNextPrevChild(bool next) override;
    QList<QWidget*> focusBlocks() const;
    void hideEvent(QHideEvent* event) override;

private:
    void buildToolbar();
    void rebind();
    void route();
    // A row of the content column opened from the keyboard: what the detail column shows for it
    // takes the focus (the artist's albums, the album's or playlist's tracks).
    void focusDetail();
    void refreshTitle();
    void refreshBanner();
    void refreshToolbar();
    void connectionChanged();
    QWidget* contentPage(LibraryWindowRules::Content content);
    QWidget* makeSectionList(LibraryWindowRules::Content content);

    PlayerModel& player_;
    LibraryBrowser::LibraryFallbackController& fallback_;
    Environment environment_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> model_;
    QList<QMetaObject::Connection> modelConnections_;

    QToolBar* toolbar_;
    QPointer<OutputPickerView> outputPicker_;
    QAction* newPlaylist_ = nullptr;
    QAction* importPlaylist_ = nullptr;
    QAction* refresh_ = nullptr;
    QAction* addRadio_ = nullptr;
    QLineEdit* search_ = nullptr;

    QSplitter* splitter_;
    LibrarySidebarView* sidebar_;
    QStackedWidget* contentStack_;
    LibraryStatusView* contentStatus_;
    SearchResultsView* searchResults_;
    QWidget* nothing_;
    QWidget* discoverContent_;
    QWidget* favoritesContent_;
    QHash<int, QPointer<QWidget>> sectionLists_;
    QPointer<QWidget> banner_;
    QWidget* contentColumn_ = nullptr;
    QStackedWidget* detailStack_;
    QWidget* detailNothing_;
    PlaceholderView* detailPlaceholder_;
    ArtistAlbumsView* artistAlbums_;
    TrackListView* trackList_;
    QWidget* favoritesDetail_;

    LibraryWindowRules::Content content_ = LibraryWindowRules::Content::status;
    LibraryWindowRules::Detail detail_;
    QString subtitle_;
    bool showsDiscovery_ = false;
    bool connected_ = false;
    bool needsSettings_ = false;
    bool shown_ = false;

    // Playlist editing and radio sheets: the name sheet, the delete confirmation, the "Delete
    // Playlist" action and the add-radio sheet, following the active model; the favourite kinds
    // in the favourites section's content column.
public:
    PlaylistEditingModifier* playlistEditing() const { return playlistEditing_; }
    AddRadioSheetPresenter* addRadioSheets() const { return addRadioSheets_; }

private:
    void attachPlaylistEditingAndRadioSheets();
    PlaylistEditingModifier* playlistEditing_ = nullptr;
    AddRadioSheetPresenter* addRadioSheets_ = nullptr;

    // Favourites detail, discover row and radio list: the favourites detail in the favourites
    // section's detail column and the selected recommendation row in the discover section's
    // content column, following the active model; the radio section's list is made with the
    // other section lists.
private:
    void attachFavoritesDetailAndDiscoverRow();
};

} // namespace Tavlen
