#include "LibraryWindowView.h"

#include "Controllers/OutputsController.h"

#include "LibraryBrowser/DiscoverModel.h"
#include "AlbumListView.h"
#include "ArtistAlbumsView.h"
#include "ArtistListView.h"
#include "DetailColumnView.h"
#include "LibrarySidebarView.h"
#include "SearchResultsView.h"
#include "TrackListView.h"
#include "LibraryStatusView.h"
#include "LibraryWindowTasks.h"
#include "MusicAssistantSelectionState.h"
#include "OutputPickerView.h"
#include "Settings/SettingsTab.h"
#include "Support/Defaults.h"
#include "Widgets/LibraryListView.h"
#include "Widgets/PlaceholderView.h"
#include "Widgets/ReadingFocusOrder.h"
#include "Widgets/SymbolIcon.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "MusicBackendKit/ArtistName.h"
#include "PlayerModel/PlayerModel.h"
// Playlist editing and radio sheets
#include "AddRadioSheetPresenter.h"
#include "FavoriteKindsView.h"
#include "PlaylistEditingModifier.h"
#include "PlaylistListView.h"
#include "LibraryBrowser/PlaylistsModel.h"
// Favourites detail, discover row and radio list
#include "DiscoverRowView.h"
#include "FavoritesDetailView.h"
#include "RadioListView.h"

#include <QAction>
#include <QHideEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySection;
using LibraryWindowRules::Content;
using LibraryWindowRules::Detail;
using MusicBackendKit::BackendCapabilities;

namespace {

// The active browser model, as the player model answers it.
std::shared_ptr<LibraryBrowserModel> libraryWindowActiveModel(const PlayerModel& player)
{
    return player.library();
}

// The active source's artwork cache, read when each load starts.
AlbumArtView::ActiveCache libraryWindowArtwork(LibraryBrowser::LibrarySourceController* sources)
{
    // A guarded pointer, so a controller destroyed later makes the cache lookup yield nullptr
    // rather than touch freed memory.
    const QPointer<LibraryBrowser::LibrarySourceController> held(sources);
    // The cache is asked for on every call instead of once here, so a load that starts after the
    // active source changes gets the new source's cache.
    return [held]() -> std::shared_ptr<MusicLibraryKit::ArtworkCache> { return held ? held->artwork() : nullptr; };
}

// What the status view offers: the folder chooser, the Settings window on its Music Assistant
// tab, and whether any source is set up now (asked of the sources each time the status shows).
LibraryStatusView::Actions libraryWindowStatusActions(const LibraryWindowView::Environment& environment,
                                                      Support::Defaults& defaults)
{
    // Held through QPointer because anySourceSetUp runs later, each time the status shows,
    // possibly after the controller is gone.
    const QPointer<LibraryBrowser::LibrarySourceController> sources(environment.sources);
    return LibraryStatusView::Actions{
        .chooseMusicFolder = environment.chooseMusicFolder,
        .setUpMusicAssistant =
            [openSettings = environment.openSettings, &defaults] {
                // The Settings tab is written to the defaults before the window opens, so Settings
                // opens on its Music Assistant tab. `defaults` is captured by reference and must
                // outlive this action.
                defaults.set(SettingsTabs::defaultsKey(), SettingsTabs::rawValue(SettingsTab::musicAssistant));
                if (openSettings)
                    openSettings();
            },
        .anySourceSetUp =
            [sources] {
                // With no source controller at all, no source counts as set up, so the status
                // shows the window's own message that names both ways to a library.
                if (!sources)
                    return false;
                for (const LibraryBrowser::LibrarySource& source : sources->sources()) {
                    // A source without an isConfigured check counts as set up, as does one whose
                    // check returns true. The first such source ends the search.
                    if (!source.isConfigured || source.isConfigured())
                        return true;
                }
                return false;
            },
    };
}

// An empty named widget that holds a stack slot until a real view takes its place, or that stays
// as the blank page for "nothing".
QWidget* libraryWindowStandIn(const QString& objectName, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(objectName);
    return widget;
}

} // namespace

LibraryWindowView::LibraryWindowView(PlayerModel& player, LibraryBrowser::LibraryFallbackController& fallback,
                                     Environment environment, QWidget* parent)
    : QWidget(parent), player_(player), fallback_(fallback), environment_(std::move(environment)),
      toolbar_(new QToolBar(this)), splitter_(new QSplitter(Qt::Horizontal, this)),
      sidebar_(new LibrarySidebarView(splitter_)), contentStack_(new QStackedWidget),
      contentStatus_(new LibraryStatusView(libraryWindowStatusActions(environment_, player.defaults()), contentStack_)),
      searchResults_(new SearchResultsView(player, libraryWindowArtwork(environment_.sources), contentStack_)),
      nothing_(libraryWindowStandIn(QStringLiteral("library.content.nothing"), contentStack_)),
      discoverContent_(libraryWindowStandIn(QStringLiteral("library.discover.content"), contentStack_)),
      favoritesContent_(libraryWindowStandIn(QStringLiteral("library.favorites.content"), contentStack_)),
      detailStack_(new QStackedWidget(splitter_)),
      detailNothing_(libraryWindowStandIn(QStringLiteral("library.detail.nothing"), detailStack_)),
      detailPlaceholder_(new PlaceholderView(detailStack_)),
      artistAlbums_(new ArtistAlbumsView(player, libraryWindowArtwork(environment_.sources), detailStack_)),
      trackList_(new TrackListView(player, detailStack_)),
      favoritesDetail_(libraryWindowStandIn(QStringLiteral("library.favorites.detail"), detailStack_))
{
    // The splitter's children are made uncollapsible below, so this minimum is what keeps all
    // three columns visible.
    setMinimumSize(minimumContentWidth, minimumContentHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(splitter_, 1);

    contentStatus_->setObjectName(QStringLiteral("library.content.status"));
    detailPlaceholder_->setObjectName(QStringLiteral("library.detail.placeholder"));
    // Fixed content pages come first. The artist, album, playlist and radio lists are appended
    // later and only on demand by contentPage().
    for (QWidget* page : {static_cast<QWidget*>(contentStatus_), static_cast<QWidget*>(searchResults_), nothing_,
                          discoverContent_,
                          favoritesContent_})
        contentStack_->addWidget(page);
    // One page per Detail::Kind. route() selects among them by pointer, so their order here
    // carries no meaning.
    for (QWidget* page : {detailNothing_, static_cast<QWidget*>(detailPlaceholder_),
                          static_cast<QWidget*>(artistAlbums_), static_cast<QWidget*>(trackList_), favoritesDetail_})
        detailStack_->addWidget(page);
    // An artist or album result opened from the keys hands them on to what it shows.
    connect(&searchResults_->list(), &LibraryListView::opened, this, &LibraryWindowView::focusDetail);

    // The content column wraps contentStack_, which was built without a parent and is reparented
    // by this layout, so the banner can sit under the stack inside the same splitter pane.
    auto* contentColumn = new QWidget(splitter_);
    contentColumn_ = contentColumn;
    contentColumn->setObjectName(QStringLiteral("library.content"));
    auto* contentLayout = new QVBoxLayout(contentColumn);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(contentStack_, 1);
    // The banner is optional. If the factory is missing or returns null, refreshBanner() still
    // computes showsDiscovery_ but has nothing to show or hide.
    if (environment_.makeDiscoveryBanner) {
        banner_ = environment_.makeDiscoveryBanner(contentColumn);
        if (banner_) {
            // Starts hidden until the first refreshBanner(), which rebind() triggers through
            // connectionChanged().
            banner_->hide();
            contentLayout->addWidget(banner_, 0, Qt::AlignHCenter);
        }
    }
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(contentColumn);
    splitter_->addWidget(detailStack_);
    splitter_->setChildrenCollapsible(false);
    // The sidebar keeps its width when the window resizes, and extra width is split evenly between
    // the content and detail columns.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setStretchFactor(2, 1);
    splitter_->setSizes({LibrarySidebarView::idealColumnWidth, 400, 400});

    // Must run before rebind() and the attach methods, which use search_, newPlaylist_ and the
    // other actions it creates.
    buildToolbar();

    using LibraryBrowser::LibrarySourceController;
    if (auto* sources = environment_.sources) {
        // The selected source feeds both the subtitle and the banner rule. A change of the
        // preferred source affects only the banner.
        connect(sources, &LibrarySourceController::selectedIDChanged, this, [this] {
            refreshTitle();
            refreshBanner();
        });
        connect(sources, &LibrarySourceController::preferredIDChanged, this, &LibraryWindowView::refreshBanner);
    }
    // Connected before the attach methods connect their own follow lambdas to the same signal. Qt
    // calls slots in connection order, so model_ is already the new model when those lambdas run.
    connect(&player_, &PlayerModel::libraryChanged, this, &LibraryWindowView::rebind);
    connect(&fallback_, &LibraryBrowser::LibraryFallbackController::statusChanged, this, [this] {
        refreshTitle();
        // A source set up or dropped meanwhile changes what the status offers.
        contentStatus_->refresh();
    });
    if (auto* selection = environment_.musicAssistantSelection) {
        connect(selection, &MusicAssistantSelectionState::libraryNameChanged, this, &LibraryWindowView::refreshTitle);
        connect(selection, &MusicAssistantSelectionState::currentChanged, this, &LibraryWindowView::refreshBanner);
    }
    // Binds to whatever model the player has now, even null. With no model the rules get default
    // inputs and the content column shows the status.
    rebind();
    attachPlaylistEditingAndRadioSheets();
    attachFavoritesDetailAndDiscoverRow();
}

// Playlist editing and radio sheets ----------------------------------------------------------------

void LibraryWindowView::attachPlaylistEditingAndRadioSheets()
{
    // The modifier receives a callback that creates the playlist through the player, not through
    // the browser model.
    playlistEditing_ = new PlaylistEditingModifier(*this, [this](const QString& name,
                                                                 const QList<MusicBackendKit::MediaID>& items) {
        player_.createPlaylist(name, items);
    });
    addRadioSheets_ = new AddRadioSheetPresenter(*this);
    // The favourite kinds take the place of the favourites section's stand-in.
    auto* favoriteKinds = new FavoriteKindsView;
    contentStack_->insertWidget(contentStack_->indexOf(favoritesContent_), favoriteKinds);
    contentStack_->removeWidget(favoritesContent_);
    delete favoritesContent_;
    // contentPage() returns favoritesContent_, so the member must point at the new view before
    // route() runs.
    favoritesContent_ = favoriteKinds;
    connect(favoriteKinds->list(), &LibraryListView::opened, this, &LibraryWindowView::focusDetail);
    const auto follow = [this, favoriteKinds] {
        playlistEditing_->setLibrary(model_);
        addRadioSheets_->setLibrary(model_);
        favoriteKinds->setFavorites(model_ ? model_->favorites() : nullptr);
    };
    // Runs once now for the current model. The connection below repeats it for every later model.
    follow();
    // Connected after rebind's own connection, so model_ is the new model when this runs.
    connect(&player_, &PlayerModel::libraryChanged, this, follow);
    // Ctrl+N and the toolbar button both reach this, and with no model it does nothing.
    connect(newPlaylist_, &QAction::triggered, this, [this] {
        if (model_)
            model_->playlistsModel()->askToCreate({});
    });
    route();
}

// Favourites detail, discover row and radio list ----------------------------------------------------

void LibraryWindowView::attachFavoritesDetailAndDiscoverRow()
{
    const auto replace = [](QStackedWidget* stack, QWidget*& standIn, QWidget* view) {
        stack->insertWidget(stack->indexOf(standIn), view);
        stack->removeWidget(standIn);
        delete standIn;
        standIn = view;
    };
    auto* favoritesDetail = new FavoritesDetailView(player_, libraryWindowArtwork(environment_.sources));
    replace(detailStack_, favoritesDetail_, favoritesDetail);
    auto* discoverRow = new DiscoverRowView(player_, libraryWindowArtwork(environment_.sources));
    replace(contentStack_, discoverContent_, discoverRow);
    const auto follow = [this, favoritesDetail, discoverRow] {
        favoritesDetail->setLibrary(model_);
        discoverRow->setLibrary(model_);
    };
    follow();
    // Connected after rebind's own connection, so model_ is the new model when this runs.
    connect(&player_, &PlayerModel::libraryChanged, this, follow);
    // As in attachPlaylistEditingAndRadioSheets, re-routes so a replaced visible page is shown
    // again.
    route();
}

LibraryWindowView::~LibraryWindowView() = default;

void LibraryWindowView::buildToolbar()
{
    toolbar_->setObjectName(QStringLiteral("library.toolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar_->setMovable(false);
    // The output picker exists only when the environment supplies its configuration. It is the
    // first toolbar item when present.
    if (auto* picker = environment_.outputPicker) {
        outputPicker_ = new OutputPickerView(player_.outputs(), *picker, toolbar_);
        toolbar_->addWidget(outputPicker_);
    }
    const auto makeAction = [this](const QString& title, const QString& symbol, const QString& help,
                                   const QString& identifier) {
        auto* action = new QAction(title, this);
        action->setObjectName(identifier);
        SymbolIcon::apply(*action, symbol);
        if (!help.isEmpty())
            action->setToolTip(help);
        toolbar_->addAction(action);
        return action;
    };
    newPlaylist_ = makeAction(tr("New Playlist"), QStringLiteral("plus"), tr("New Playlist"),
                              QStringLiteral("library.playlists.new"));
    // Window context makes Ctrl+N work wherever focus is in this window. The action is also added
    // to the view itself, not only to the toolbar.
    newPlaylist_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    newPlaylist_->setShortcutContext(Qt::WindowShortcut);
    addAction(newPlaylist_);
    importPlaylist_ = makeAction(tr("Import Playlist…"), QStringLiteral("square.and.arrow.down"),
                                 tr("Import an M3U playlist into Music Assistant"),
                                 QStringLiteral("library.playlists.import"));
    // Refresh and Add Radio pass an empty help text, so makeAction sets no tooltip for them.
    refresh_ = makeAction(tr("Refresh"), QStringLiteral("arrow.clockwise"), {}, QStringLiteral("library.refresh"));
    addRadio_ = makeAction(tr("Add Radio URL…"), QStringLiteral("antenna.radiowaves.left.and.right"), {},
                           QStringLiteral("library.radio.add"));
    search_ = new QLineEdit(toolbar_);
    search_->setObjectName(QStringLiteral("library.search"));
    search_->setPlaceholderText(tr("Search artists, albums and tracks"));
    search_->setAccessibleName(tr("Search artists, albums and tracks"));
    search_->setClearButtonEnabled(true);
    search_->setMaximumWidth(280);
    toolbar_->addWidget(search_);

    connect(importPlaylist_, &QAction::triggered, this, [this] { player_.importLibraryPlaylist(); });
    connect(refresh_, &QAction::triggered, this, [this] {
        if (model_)
            model_->refresh();
    });
    connect(addRadio_, &QAction::triggered, this, [this] {
        if (model_)
            model_->setAddingRadio(true);
    });
    // textEdited fires only on user edits, not on setText(), so the text the model pushes back
    // into the field never loops into setSearchText().
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (model_)
            model_->setSearchText(text);
    });
    // Return starts the search at once rather than waiting for whatever the model does with typed
    // text.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (model_)
            model_->searchNow();
    });
}

void LibraryWindowView::rebind()
{
    auto model = libraryWindowActiveModel(player_);
    // An unchanged model with live connections needs no work. With a null model the list stays
    // empty, so each call runs the full rebind again.
    if (model == model_ && !modelConnections_.isEmpty())
        return;
    for (const auto& connection : std::as_const(modelConnections_))
        disconnect(connection);
    modelConnections_.clear();
    // The section lists were built with the old model in their constructors. They are removed now
    // and rebuilt for the new model the next time contentPage() needs them. deleteLater avoids
    // deleting a widget that may still be handling an event.
    for (const QPointer<QWidget>& list : std::as_const(sectionLists_)) {
        if (list) {
            contentStack_->removeWidget(list);
            list->deleteLater();
        }
    }
    sectionLists_.clear();
    model_ = std::move(model);

    sidebar_->setLibrary(model_);
    // Library window: artists, albums, tracks and search
    searchResults_->setLibrary(model_);
    artistAlbums_->setLibrary(model_);
    trackList_->setLibrary(model_);
    contentStatus_->setLibrary(model_);
    // The field is filled without emitting textEdited, so this does not write back into the model.
    search_->setText(model_ ? model_->searchText() : QString());
    if (model_) {
        const LibraryBrowserModel* m = model_.get();
        modelConnections_ << connect(m, &LibraryBrowserModel::connectionChanged, this, &LibraryWindowView::connectionChanged);
        // Any change that can move the content or detail choice re-runs route().
        for (auto signal : {&LibraryBrowserModel::sectionChanged, &LibraryBrowserModel::searchTextChanged,
                            &LibraryBrowserModel::selectedArtistChanged, &LibraryBrowserModel::selectedAlbumChanged,
                            &LibraryBrowserModel::selectedPlaylistChanged})
            modelConnections_ << connect(m, signal, this, &LibraryWindowView::route);
        // Compared first because setText() would move the cursor even when the text is unchanged,
        // which would disturb typing.
        modelConnections_ << connect(m, &LibraryBrowserModel::searchTextChanged, this, [this] {
            if (model_ && search_->text() != model_->searchText())
                search_->setText(model_->searchText());
        });
        // Only a model with a discover model gets these connections. Its row, show-all and
        // selection changes can change what the detail column shows.
        if (const auto& discover = model_->discover())
            for (auto signal : {&LibraryBrowser::DiscoverModel::rowsChanged, &LibraryBrowser::DiscoverModel::showAllChanged,
                                &LibraryBrowser::DiscoverModel::selectedRowIDChanged})
                modelConnections_ << connect(discover.get(), signal, this, [this] { route(); });
    }
    // Runs even for a null model, so connected_, the toolbar, the banner and the pages reflect the
    // new model at once.
    connectionChanged();
    refreshTitle();
    // A model bound while the window is already visible is told it is shown. A model bound while
    // the window is hidden waits for showEvent().
    if (shown_ && model_)
        LibraryWindowTasks::appear(model_, QPointer<QWidget>(this));
}

void LibraryWindowView::connectionChanged()
{
    const bool connected = model_ && model_->connection().kind == LibraryBrowserModel::Connection::Kind::connected;
    // Becomes true only on the transition from not connected to connected. For example, connected_
    // false and connected true gives true; a later call with both true gives false.
    const bool edge = connected && !connected_;
    // Stored before route(), refreshToolbar() and refreshBanner(), which all read connected_.
    connected_ = connected;
    // needsSettings_ is true only for a failed connection that asks for settings. It keeps the
    // discovery banner away while the status itself offers set-up.
    needsSettings_ = model_ && model_->connection().kind == LibraryBrowserModel::Connection::Kind::failed
                     && model_->connection().needsSettings;
    route();
    refreshToolbar();
    refreshBanner();
    // Outputs are refreshed once per connection, not on every connection signal.
    if (edge)
        LibraryWindowTasks::refreshOutputs(QPointer<OutputsController>(&player_.outputs()));
}

void LibraryWindowView::route()
{
    // Without a model the inputs keep their defaults: idle connection, artists section, nothing
    // selected.
    LibraryWindowRules::ColumnInputs inputs;
    if (model_) {
        inputs.connection = model_->connection().kind;
        inputs.isSearching = model_->isSearching();
        inputs.section = model_->section();
        inputs.hasDiscover = model_->discover() != nullptr;
        // Set only for a discover model; otherwise selectedDiscoverRow stays empty.
        if (inputs.hasDiscover)
            inputs.selectedDiscoverRow = model_->discover()->selectedRow();
        inputs.hasSelectedArtist = model_->selectedArtist().has_value();
        inputs.hasSelectedAlbum = model_->selectedAlbum().has_value();
        inputs.hasSelectedPlaylist = model_->selectedPlaylist().has_value();
    }
    content_ = LibraryWindowRules::content(inputs);
    contentStack_->setCurrentWidget(contentPage(content_));
    detail_ = LibraryWindowRules::detail(inputs);
    switch (detail_.kind) {
    case Detail::Kind::nothing:
        detailStack_->setCurrentWidget(detailNothing_);
        break;
    case Detail::Kind::placeholder:
        // The placeholder's text comes entirely from the rule's answer, so the page is refilled on
        // every route.
        detailPlaceholder_->setContent(detail_.symbol, detail_.title, detail_.description);
        detailStack_->setCurrentWidget(detailPlaceholder_);
        break;
    case Detail::Kind::artistAlbums:
        // The name the artist's albums view is titled with, for the view that takes this place.
        if (model_ && model_->selectedArtist()) {
            // An artist group's name is preferred. Otherwise the selected artist's name goes
            // through ArtistName::display. The view is switched to even when no artist is
            // selected.
            artistAlbums_->setArtistName(model_->selectedArtistGroup()
                                             ? model_->selectedArtistGroup()->name
                                             : MusicBackendKit::ArtistName::display(model_->selectedArtist()->name));
        }
        detailStack_->setCurrentWidget(artistAlbums_);
        break;
    case Detail::Kind::trackList:
        detailStack_->setCurrentWidget(trackList_);
        break;
    case Detail::Kind::favorites:
        detailStack_->setCurrentWidget(favoritesDetail_);
        break;
    }
}

void LibraryWindowView::focusDetail()
{
    // Only the detail-column view and the track list get focus moved into them. For the nothing
    // and placeholder pages focus stays where it was.
    QWidget* shown = detailStack_->currentWidget();
    if (auto* column = qobject_cast<DetailColumnView*>(shown))
        column->focusContent();
    else if (auto* tracks = qobject_cast<TrackListView*>(shown))
        tracks->focusTracks();
}

// Fixed pages are returned directly. The four list sections fall through to a lazily built list.
QWidget* LibraryWindowView::contentPage(Content content)
{
    switch (content) {
    case Content::status:
        return contentStatus_;
    case Content::searchResults:
        return searchResults_;
    case Content::nothing:
        return nothing_;
    case Content::discover:
        return discoverContent_;
    case Content::favorites:
        return favoritesContent_;
    case Content::artists:
    case Content::albums:
    case Content::playlists:
    case Content::radio:
        break;
    }
    // Cached by the enum's integer value. A QPointer that went null after its list was deleted
    // counts as missing, so a new list is built and added to the stack.
    QPointer<QWidget>& list = sectionLists_[int(content)];
    if (!list) {
        list = makeSectionList(content);
        contentStack_->addWidget(list);
    }
    return list;
}

// Each list is built with the current model_ and tagged with a "section" property holding the
// content value. Opening an item in any of them moves focus to the detail column.
QWidget* LibraryWindowView::makeSectionList(Content content)
{
    // Library window: artists and albums
    if (content == Content::artists) {
        auto* artists = new ArtistListView(player_, model_, libraryWindowArtwork(environment_.sources), contentStack_);
        artists->setProperty("section", int(content));
        connect(&artists->list(), &LibraryListView::opened, this, &LibraryWindowView::focusDetail);
        return artists;
    }
    if (content == Content::albums) {
        auto* albums = new AlbumListView(player_, model_, model_->allAlbums(), true,
                                         libraryWindowArtwork(environment_.sources), contentStack_);
        albums->setProperty("section", int(content));
        connect(&albums->list(), &LibraryListView::opened, this, &LibraryWindowView::focusDetail);
        return albums;
    }
    if (content == Content::playlists) {
        auto* playlists = new PlaylistListView(player_, model_, contentStack_);
        playlists->setProperty("section", int(content));
        connect(&playlists->list(), &LibraryListView::opened, this, &LibraryWindowView::focusDetail);
        return playlists;
    }
    // Every content value other than artists, albums and playlists ends here. contentPage() sends
    // only radio this way.
    auto* radio = new RadioListView(player_, model_, nullptr, libraryWindowArtwork(environment_.sources), contentStack_);
    radio->setProperty("section", int(content));
    connect(&radio->list(), &LibraryListView::opened, this, &LibraryWindowView::focusDetail);
    return radio;
}

void LibraryWindowView::refreshTitle()
{
    auto* sources = environment_.sources;
    auto* selection = environment_.musicAssistantSelection;
    // The selected ID is empty without a source controller, and the library name is nullopt
    // without a selection state.
    const QString subtitle = LibraryWindowRules::subtitle(fallback_.status(), sources ? sources->selectedID() : QString(),
                                                          environment_.musicAssistantID,
                                                          selection ? selection->libraryName() : std::nullopt);
    const bool changed = subtitle != subtitle_;
    subtitle_ = subtitle;
    // The top-level window's title is set only while this view is shown. showEvent() calls here
    // again, so a title change made while hidden is applied on show.
    if (shown_)
        window()->setWindowTitle(LibraryWindowRules::windowTitle(subtitle_));
    // The signal fires only when the text changed, even though the title is reapplied on every
    // call.
    if (changed)
        Q_EMIT subtitleChanged();
}

void LibraryWindowView::refreshBanner()
{
    auto* sources = environment_.sources;
    auto* selection = environment_.musicAssistantSelection;
    // A server counts as chosen when the selection state has a current one. Without a selection
    // state none is chosen.
    showsDiscovery_ = LibraryWindowRules::showsDiscovery(
        sources ? sources->preferredID() : QString(), sources ? sources->selectedID() : QString(),
        environment_.musicAssistantID, selection && selection->hasCurrent(), connected_, needsSettings_);
    if (banner_)
        banner_->setVisible(showsDiscovery_);
}

void LibraryWindowView::refreshToolbar()
{
    // Playlist items depend on the backend's capabilities, and Add Radio on the model listing a
    // radio section.
    const bool canEdit = model_ && model_->backend()->capabilities().contains(BackendCapabilities::playlistEditing);
    const bool hasRadio = model_ && model_->sections().contains(LibrarySection::radio);
    const auto toolbar = LibraryWindowRules::toolbar(canEdit, hasRadio, connected_);
    newPlaylist_->setVisible(toolbar.showsPlaylistItems);
    importPlaylist_->setVisible(toolbar.showsPlaylistItems);
    addRadio_->setVisible(toolbar.showsAddRadio);
    // The output picker is a widget rather than one of these actions, so it stays enabled whatever
    // the rule answers.
    for (QAction* action : {newPlaylist_, importPlaylist_, refresh_, addRadio_})
        action->setEnabled(toolbar.buttonsEnabled);
}

bool LibraryWindowView::focusNextPrevChild(bool next)
{
    // The reading-order move across the four blocks is tried first. Qt's default tab chain is used
    // only when that move returns false.
    return ReadingFocusOrder::move(focusBlocks(), next) || QWidget::focusNextPrevChild(next);
}

QList<QWidget*> LibraryWindowView::focusBlocks() const
{
    // Listed in reading order for keyboard moves: sidebar first, so the first block focused on
    // show is the sidebar, and toolbar last.
    return {sidebar_, contentColumn_, detailStack_, toolbar_};
}

void LibraryWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as un-minimising, not from the
    // application. They change neither shown_ nor the model's appear state.
    if (event->spontaneous())
        return;
    shown_ = true;
    // The window opens with the sidebar focused, so the keys work at once.
    ReadingFocusOrder::focusFirstIfElsewhere(focusBlocks());
    refreshTitle();
    // appear is deferred to the next event-loop turn and skipped if the window is hidden by then,
    // so a quick hide cancels it.
    if (model_)
        LibraryWindowTasks::appear(model_, QPointer<QWidget>(this));
}

void LibraryWindowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // As in showEvent(), only hides the application made itself count.
    if (event->spontaneous())
        return;
    shown_ = false;
    // Unlike appear, disappeared is called at once, so the model learns it is hidden before any
    // later event runs.
    if (model_)
        model_->disappeared();
}

} // namespace Tavlen
