// The browsing model of one music source: the connection, the sections the source's
// capabilities allow, the five paged lists (artists, all albums, the selected artist's albums,
// playlists, radio stations), the selection with its artist groups and track list, the debounced
// search, the live library changes, adding a radio station, and the sub-models (discover,
// favourites, playlists, playlist editor). The library window, the playlist window and the
// player model read and drive it; the library source controller builds one per active source,
// installs onBackendFailure, and calls disappeared() before it drops it.
//
// Connection (a generation guard: a result applies only while its attempt is current):
//
//   idle / failed --appeared()--> connecting          (startConnect)
//   any --retryConnection()--> connecting             (startConnect)
//   connecting --connect returns--> connected          (connectFinished)
//   connecting --connect cancelled--> idle             (connectFinished)
//   connecting --connect fails--> failed(message, needsSettings)   (connectFinished)
//   connecting --disappeared()--> idle                 (disappeared)
//   connected, failed --disappeared()--> unchanged
//
// A connect failure is reported to onBackendFailure only while its attempt is current, right
// before connectFinished applies it: a superseded attempt's failure is dropped like its state,
// so the owner never falls back to another source while a newer attempt may connect.
//
// Failure report rule (connect, the five lists, tracks, search): only a MusicBackendError
// other than notFound, unsupported and notConnected is reported, with its phase.
//
// Ownership: held by std::shared_ptr with a deleteLater() deleter (create()); it owns its lists
// and sub-models by std::shared_ptr (the playlists list is shared with the playlists model).
// Callbacks and tasks refer to it weakly and do nothing once it is gone; the search task holds
// it from the request on.
//
// Threads: the main thread only; its tasks run there too.
#pragma once

#include "LibraryBrowser/FailurePhase.h"
#include "LibraryBrowser/LibrarySection.h"
#include "LibraryBrowser/LoadState.h"
#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKit/ArtistGroup.h"
#include "MusicBackendKit/ArtistGrouper.h"
#include "MusicBackendKit/LibraryAlbum.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "MusicBackendKit/LibraryChange.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/LibraryRadio.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKit/SearchResults.h"
#include "Support/LatestOnly.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Defaults;
class Sleeper;
}

namespace LibraryBrowser {

class DiscoverModel;
class FavoritesModel;
class PlaylistEditor;
class PlaylistsModel;

class LibraryBrowserModel final : public QObject,
                                  public std::enable_shared_from_this<LibraryBrowserModel> {
    Q_OBJECT

public:
    struct Connection {
        enum class Kind { idle, connecting, connected, failed };
        Kind kind = Kind::idle;
        QString message;           // failed only
        bool needsSettings = false; // failed only: the source is not set up

        static Connection idle() { return {}; }
        static Connection connecting() { return {Kind::connecting, {}, false}; }
        static Connection connected() { return {Kind::connected, {}, false}; }
        static Connection failed(QString message, bool needsSettings)
        {
            return {Kind::failed, std::move(message), needsSettings};
        }
        friend bool operator==(const Connection&, const Connection&) = default;
    };

    struct SearchPhase {
        enum class Kind { idle, searching, loaded, failed };
        Kind kind = Kind::idle;
        MusicBackendKit::SearchResults results; // loaded only
        QString message;                        // failed only

        static SearchPhase idle() { return {}; }
        static SearchPhase searching() { return {Kind::searching, {}, {}}; }
        static SearchPhase loaded(MusicBackendKit::SearchResults results)
        {
            return {Kind::loaded, std::move(results), {}};
        }
        static SearchPhase failed(QString message) { return {Kind::failed, {}, std::move(message)}; }
        friend bool operator==(const SearchPhase&, const SearchPhase&) = default;
    };

    template <typename T>
    using LoadState = LibraryBrowser::LoadState<T>;
    using FailurePhase = LibraryBrowser::FailurePhase;
    using TrackLoader =
        std::function<QCoro::Task<QList<MusicBackendKit::LibraryTrack>>(Support::CancellationToken)>;

    // Builds the model (sections, lists, sub-models, callbacks); starts nothing. `defaults` is
    // the user-defaults store of the discover and playlists models; `sleeper` runs the search
    // debounce, the discover refresh delay and the playlist editor's re-read. Both outlive the
    // model.
    static std::shared_ptr<LibraryBrowserModel>
    create(std::shared_ptr<MusicBackendKit::MusicBackend> backend, qint64 pageSize,
           std::chrono::milliseconds searchDelay, qint64 searchLimit, Support::Defaults& defaults,
           Support::Sleeper& sleeper);

    ~LibraryBrowserModel() override;

    // Told failures by the report rule, with their phase; installed by the source controller.
    std::function<void(const MusicBackendKit::MusicBackendError&, FailurePhase)> onBackendFailure;
    // Told every library change after it was applied.
    std::function<void(const MusicBackendKit::LibraryChange&)> onLibraryChange;

    // Fixed members ----------------------------------------------------------------------------

    const std::shared_ptr<MusicBackendKit::MusicBackend>& backend() const { return backend_; }
    // artists, albums, then playlists, favorites, radio as the capabilities allow; never
    // discover.
    const QList<LibrarySection>& sections() const { return sections_; }
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryArtist>>& artists() const { return artists_; }
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryAlbum>>& allAlbums() const { return allAlbums_; }
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>>& playlists() const
    {
        return playlists_;
    }
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryRadio>>& radios() const { return radios_; }
    // The albums of the selected artist or group.
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryAlbum>>& artistAlbums() const
    {
        return artistAlbums_;
    }
    // Null without the recommendations capability.
    const std::shared_ptr<DiscoverModel>& discover() const { return discover_; }
    const std::shared_ptr<FavoritesModel>& favorites() const { return favorites_; }
    const std::shared_ptr<PlaylistsModel>& playlistsModel() const { return playlistsModel_; }
    const std::shared_ptr<PlaylistEditor>& playlistEditor() const { return playlistEditor_; }
    std::chrono::milliseconds searchDelay() const { return searchDelay_; }
    qint64 searchLimit() const { return searchLimit_; }

    // Observable state -------------------------------------------------------------------------

    const Connection& connection() const { return connection_; }
    LibrarySection section() const { return section_; }
    // Clears the playlist, artist and album selections (in that order) and, when connected,
    // loads the section. An equal value does nothing.
    void setSection(LibrarySection section);
    bool isAddingRadio() const { return isAddingRadio_; }
    void setAddingRadio(bool adding);
    const LoadState<QList<MusicBackendKit::LibraryTrack>>& tracks() const { return tracks_; }
    const std::optional<MusicBackendKit::ArtistGroup>& selectedArtistGroup() const
    {
        return selectedArtistGroup_;
    }
    const std::optional<MusicBackendKit::LibraryArtist>& selectedArtist() const { return selectedArtist_; }
    const std::optional<MusicBackendKit::LibraryAlbum>& selectedAlbum() const { return selectedAlbum_; }
    void setSelectedAlbum(std::optional<MusicBackendKit::LibraryAlbum> album);
    const std::optional<MusicBackendKit::LibraryPlaylist>& selectedPlaylist() const
    {
        return selectedPlaylist_;
    }
    // Playlists compare by id: a renamed copy of the selected playlist notifies but reloads
    // nothing.
    void setSelectedPlaylist(std::optional<MusicBackendKit::LibraryPlaylist> playlist);
    const QString& searchText() const { return searchText_; }
    // A different text schedules a search after the debounce.
    void setSearchText(QString text);
    // The trimmed search text is not empty; follows searchText.
    bool isSearching() const;
    const SearchPhase& search() const { return search_; }

    // The library window ---------------------------------------------------------------------

    // The window opened: connects when idle or failed; when connected, restarts the change
    // stream and resumes the selection.
    void appeared();
    // The window closed: stops the connect, the change stream, every load, the track load and
    // the search; what is loaded stays.
    void disappeared();
    void retryConnection();
    // Reloads the section's list, the selected artist's albums and the tracks shown.
    void refresh();

    // Selection and tracks ---------------------------------------------------------------------

    // The artist groups of the loaded artists, brought up to date on reading (only appended
    // artists are grouped; a replaced list is regrouped). No signal of its own: views follow
    // artists()->itemsChanged. The reference stays valid until the next call.
    const QList<MusicBackendKit::ArtistGroup>& artistRows();
    void select(const MusicBackendKit::LibraryArtist& artist);
    void select(const MusicBackendKit::ArtistGroup& group);
    void select(const MusicBackendKit::LibraryAlbum& album);
    void select(const MusicBackendKit::LibraryPlaylist& playlist);
    // Shows a recommendation row by its key (provider "/" item id).
    void selectDiscoverRow(const QString& key);
    // Loads the track list again with its loader; nothing without one.
    void retryTracks();
    // Loads the playlists list when connected, the source has playlists, and it is idle.
    void loadPlaylistsIfNeeded();

    // Search -------------------------------------------------------------------------------------

    // Searches at once, also with an unchanged text.
    void searchNow();

    // Library changes and radio ----------------------------------------------------------------

    void apply(const MusicBackendKit::LibraryChange& change);
    // Adds a station; answers the failure's text, or nothing when it was added. Never throws.
    QCoro::Task<std::optional<QString>> addRadio(QString url, QString name);
    // Sets the item's favourite flag in the browser's own lists (by kind; none for tracks),
    // then tells the favourites model.
    void patchFavorite(const MusicBackendKit::MediaID& id, bool value);

Q_SIGNALS:
    void connectionChanged();
    void sectionChanged();
    void isAddingRadioChanged();
    void tracksChanged();
    void selectedArtistGroupChanged();
    void selectedArtistChanged();
    void selectedAlbumChanged();
    void selectedPlaylistChanged();
    void searchTextChanged();
    void searchChanged();

private:
    LibraryBrowserModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend, qint64 pageSize,
                        std::chrono::milliseconds searchDelay, qint64 searchLimit,
                        Support::Defaults& defaults, Support::Sleeper& sleeper);

    bool isConnected() const { return connection_.kind == Connection::Kind::connected; }
    bool has(MusicBackendKit::BackendCapabilities capability) const;
    void report(std::exception_ptr error, FailurePhase phase);

    // Connection (LibraryBrowserModel.cpp)
    void startConnect();
    static QCoro::Task<void> runConnect(QPointer<LibraryBrowserModel> model,
                                        std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                        Support::LatestOnly::Ticket ticket);
    void connectFinished(Connection state, const Support::LatestOnly::Ticket& ticket);
    void setConnection(Connection connection);
    void loadSection(bool reloading);

    // Selection and tracks (LibraryBrowserModelSelection.cpp)
    void syncGrouper();
    void applyGroup(const MusicBackendKit::ArtistGroup& group);
    void setSelectedArtistGroup(std::optional<MusicBackendKit::ArtistGroup> group);
    void setSelectedArtist(std::optional<MusicBackendKit::LibraryArtist> artist);
    void loadArtistAlbums();
    void loadTracks(TrackLoader loader);
    static QCoro::Task<void> runTracks(QPointer<LibraryBrowserModel> model, TrackLoader loader,
                                       Support::LatestOnly::Ticket ticket);
    void tracksFinished(LoadState<QList<MusicBackendKit::LibraryTrack>> state,
                        const Support::LatestOnly::Ticket& ticket);
    void setTracks(LoadState<QList<MusicBackendKit::LibraryTrack>> tracks);
    void dropTracks();
    void resumeSelection();

    // Search and changes (LibraryBrowserModelSearch.cpp)
    void scheduleSearch(bool immediate);
    static QCoro::Task<void> runSearch(std::weak_ptr<LibraryBrowserModel> model,
                                       std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                       Support::Sleeper& sleeper, Support::LatestOnly::Ticket ticket,
                                       QString query, bool immediate,
                                       std::chrono::milliseconds delay, qint64 limit);
    bool beginSearch(const Support::LatestOnly::Ticket& ticket, const QString& query);
    void setSearch(SearchPhase search);
    void startChanges();
    static QCoro::Task<void> runChanges(QPointer<LibraryBrowserModel> model,
                                        Support::Channel<MusicBackendKit::LibraryChange> changes,
                                        Support::LatestOnly::Ticket ticket);
    void reloadPlaylistsIfLoaded();

    std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    Support::Sleeper& sleeper_;
    const std::chrono::milliseconds searchDelay_;
    const qint64 searchLimit_;
    QList<LibrarySection> sections_;

    std::shared_ptr<PagedList<MusicBackendKit::LibraryRadio>> radios_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryArtist>> artists_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryAlbum>> allAlbums_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>> playlists_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryAlbum>> artistAlbums_;
    std::shared_ptr<DiscoverModel> discover_;
    std::shared_ptr<FavoritesModel> favorites_;
    std::shared_ptr<PlaylistsModel> playlistsModel_;
    std::shared_ptr<PlaylistEditor> playlistEditor_;

    Connection connection_;
    LibrarySection section_ = LibrarySection::artists;
    bool isAddingRadio_ = false;
    LoadState<QList<MusicBackendKit::LibraryTrack>> tracks_;
    std::optional<MusicBackendKit::ArtistGroup> selectedArtistGroup_;
    std::optional<MusicBackendKit::LibraryArtist> selectedArtist_;
    std::optional<MusicBackendKit::LibraryAlbum> selectedAlbum_;
    std::optional<MusicBackendKit::LibraryPlaylist> selectedPlaylist_;
    QString searchText_;
    SearchPhase search_;

    MusicBackendKit::ArtistGrouper grouper_;
    qsizetype groupedCount_ = 0;
    std::optional<MusicBackendKit::MediaID> lastGroupedID_;

    TrackLoader trackLoader_;
    Support::LatestOnly connects_;
    Support::LatestOnly trackLoads_;
    Support::LatestOnly searches_;
    Support::LatestOnly changes_;
    bool hasChangesTask_ = false; // a change stream was started since the last disappeared()
};

} // namespace LibraryBrowser
