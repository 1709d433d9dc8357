// Construction, connection, sections, appear/disappear, refresh and the failure report rule of
// the library browser model. Selection and tracks are in LibraryBrowserModelSelection.cpp,
// search, library changes and radio in LibraryBrowserModelSearch.cpp.
#include "LibraryBrowser/LibraryBrowserModel.h"

#include "LibraryBrowser/DiscoverModel.h"
#include "Support/ErrorSentence.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/PlaylistEditor.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "Support/CancelledError.h"
#include "Support/Logging.h"

TAVLEN_LOGGING_CATEGORY(lcLibraryBrowserModel, "LibraryBrowser")

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryRadio;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackend;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PageRequest;
using Support::CancellationToken;

namespace LibraryBrowser {

namespace {

// Every list of the model prefetches this many rows ahead of the end.
constexpr qint64 browserListPrefetchDistance = 10;
// The playlist editor reads a playlist again this long after a removal.
constexpr std::chrono::milliseconds browserEditorRefetchFallback{2000};

} // namespace

// Builds through the private constructor with a deleter that calls deleteLater(), so when the last
// owner lets go, deletion is deferred to the event loop instead of happening inside whatever
// callback or task released it.
std::shared_ptr<LibraryBrowserModel>
LibraryBrowserModel::create(std::shared_ptr<MusicBackend> backend, qint64 pageSize,
                            std::chrono::milliseconds searchDelay, qint64 searchLimit,
                            Support::Defaults& defaults, Support::Sleeper& sleeper)
{
    std::shared_ptr<LibraryBrowserModel> model(
        new LibraryBrowserModel(std::move(backend), pageSize, searchDelay, searchLimit, defaults,
                                sleeper),
        [](LibraryBrowserModel* m) { m->deleteLater(); });
    model->playlistsModel_->setBrowser(model);
    return model;
}

LibraryBrowserModel::LibraryBrowserModel(std::shared_ptr<MusicBackend> backend, qint64 pageSize,
                                         std::chrono::milliseconds searchDelay, qint64 searchLimit,
                                         Support::Defaults& defaults, Support::Sleeper& sleeper)
    : backend_(std::move(backend)), sleeper_(sleeper), searchDelay_(searchDelay),
      searchLimit_(searchLimit)
{
    // With no optional capability the list is just artists and albums; the capabilities are read
    // once here, so every later read of sections() sees this order.
    sections_ = {LibrarySection::artists, LibrarySection::albums};
    if (has(BackendCapabilities::playlists))
        sections_.append(LibrarySection::playlists);
    if (has(BackendCapabilities::favorites))
        sections_.append(LibrarySection::favorites);
    if (has(BackendCapabilities::radio))
        sections_.append(LibrarySection::radio);

    // Made with only the page size and the prefetch distance; loadSection() hands the artists,
    // all-albums, playlists and radio lists their loaders when each section first loads.
    radios_ = std::make_shared<PagedList<LibraryRadio>>(pageSize, browserListPrefetchDistance);
    artists_ = std::make_shared<PagedList<LibraryArtist>>(pageSize, browserListPrefetchDistance);
    allAlbums_ = std::make_shared<PagedList<LibraryAlbum>>(pageSize, browserListPrefetchDistance);
    playlists_ = std::make_shared<PagedList<LibraryPlaylist>>(pageSize, browserListPrefetchDistance);
    artistAlbums_ = std::make_shared<PagedList<LibraryAlbum>>(pageSize, browserListPrefetchDistance);

    // Without the recommendations capability discover_ stays null, which is why disappeared() and
    // loadSection() test it before every use.
    if (has(BackendCapabilities::recommendations))
        discover_ = std::make_shared<DiscoverModel>(backend_, defaults, sleeper);
    // Built for every source, unlike discover; the favorites section still appears in sections_
    // only with the favourites capability.
    favorites_ = std::make_shared<FavoritesModel>(backend_, pageSize);
    // Given the same playlists_ pointer the playlists section loads, so both work on one list
    // object.
    playlistsModel_ = std::make_shared<PlaylistsModel>(backend_, playlists_, defaults);
    playlistEditor_ =
        std::make_shared<PlaylistEditor>(backend_, browserEditorRefetchFallback, sleeper);
    // The playlists model's back reference is set by create(), once a shared owner exists.

    const QPointer<LibraryBrowserModel> self(this);
    // The editor's rows go straight into tracks_ as a loaded state, without a ticket from
    // trackLoads_.
    playlistEditor_->onRows = [self](const QList<MusicBackendKit::LibraryTrack>& rows) {
        if (self)
            self->setTracks(LoadState<QList<MusicBackendKit::LibraryTrack>>::loaded(rows));
    };
    // One failure handler for all five lists, each failure reported under the browse phase;
    // report() then decides which errors reach the owner.
    const auto reportBrowse = [self](std::exception_ptr error) {
        if (self)
            self->report(error, FailurePhase::browse);
    };
    artists_->onFailure = reportBrowse;
    allAlbums_->onFailure = reportBrowse;
    playlists_->onFailure = reportBrowse;
    artistAlbums_->onFailure = reportBrowse;
    radios_->onFailure = reportBrowse;
    // Confirmed favourite values come back here so the browser's own lists can be patched before
    // the favourites model is told.
    favorites_->onConfirmed = [self](const MediaID& id, bool value) {
        if (self)
            self->patchFavorite(id, value);
    };
}

LibraryBrowserModel::~LibraryBrowserModel() = default;

bool LibraryBrowserModel::has(BackendCapabilities capability) const
{
    return backend_->capabilities().contains(capability);
}

// Returns early without a handler or with a null error; the null check matters because
// std::rethrow_exception on an empty exception_ptr is undefined.
void LibraryBrowserModel::report(std::exception_ptr error, FailurePhase phase)
{
    if (!onBackendFailure || !error)
        return;
    // Rethrowing is the only way to look inside an exception_ptr; the error is copied out so the
    // handler is called after the catch block has ended.
    std::optional<MusicBackendError> reportable;
    try {
        std::rethrow_exception(error);
    } catch (const MusicBackendError& e) {
        // These three kinds are dropped, e.g. a notConnected failure of a list load never reaches
        // onBackendFailure; every other kind is copied for reporting.
        switch (e.kind()) {
        case MusicBackendError::Kind::notFound:
        case MusicBackendError::Kind::unsupported:
        case MusicBackendError::Kind::notConnected:
            break;
        default:
            reportable = e;
        }
    } catch (...) {
    }
    if (reportable)
        onBackendFailure(*reportable, phase);
}

// Connection -------------------------------------------------------------------------------------

void LibraryBrowserModel::setConnection(Connection connection)
{
    // Equal states, compared on kind, message and needsSettings, emit nothing.
    if (connection_ == connection)
        return;
    connection_ = std::move(connection);
    Q_EMIT connectionChanged();
}

// begin() makes a new ticket the current one, so any earlier attempt still running is ignored by
// connectFinished; the state shows connecting before the task starts.
void LibraryBrowserModel::startConnect()
{
    const Support::LatestOnly::Ticket ticket = connects_.begin();
    setConnection(Connection::connecting());
    // Nothing awaits the task; its outcome reaches the model only through connectFinished with
    // this ticket.
    [[maybe_unused]] QCoro::Task<void> task = runConnect(QPointer(this), backend_, ticket);
}

// Static, with its own copy of the backend pointer, so the connect can finish after the model is
// gone; the QPointer is checked only after the await, since the model may have been destroyed
// meanwhile.
QCoro::Task<void> LibraryBrowserModel::runConnect(QPointer<LibraryBrowserModel> model,
                                                  std::shared_ptr<MusicBackend> backend,
                                                  Support::LatestOnly::Ticket ticket)
{
    bool cancelled = false;
    std::exception_ptr failure;
    try {
        auto connecting = backend->connect(ticket.token);
        co_await std::move(connecting);
    } catch (const Support::CancelledError&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!model)
        co_return;
    if (cancelled) {
        model->connectFinished(Connection::idle(), ticket);
        co_return;
    }
    if (!failure) {
        model->connectFinished(Connection::connected(), ticket);
        co_return;
    }
    // needsSettings is true only for a MusicBackendError of kind notConfigured; any other failure
    // gives false.
    bool needsSettings = false;
    try {
        std::rethrow_exception(failure);
    } catch (const MusicBackendError& e) {
        needsSettings = e.kind() == MusicBackendError::Kind::notConfigured;
    } catch (...) {
    }
    // Only the current attempt reports: a superseded attempt's failure must not send the owner
    // to another source while the newer attempt may connect.
    if (model->connects_.isCurrent(ticket))
        model->report(failure, FailurePhase::connect);
    // connectFinished checks the ticket again, so a superseded failure changes no state either.
    if (model)
        model->connectFinished(Connection::failed(Support::errorSentenceOrUnknown(failure), needsSettings), ticket);
}

// Only the current ticket's result applies; on connected it starts the change stream, resumes the
// selection and, when search text is set, schedules the search with immediate set so results come
// from the new connection.
void LibraryBrowserModel::connectFinished(Connection state, const Support::LatestOnly::Ticket& ticket)
{
    if (!connects_.isCurrent(ticket))
        return;
    setConnection(state);
    switch (state.kind) {
    case Connection::Kind::connected:
        qCInfo(lcLibraryBrowserModel, "connected");
        startChanges();
        resumeSelection();
        if (isSearching())
            scheduleSearch(true);
        break;
    case Connection::Kind::failed:
        qCInfo(lcLibraryBrowserModel, "connect failed, needsSettings %s",
               state.needsSettings ? "true" : "false");
        break;
    // Idle arrives here from a cancelled connect and only updates the state; runConnect never
    // passes connecting.
    case Connection::Kind::idle:
    case Connection::Kind::connecting:
        break;
    }
}

// While connecting it waits for that attempt; failed is treated like idle, e.g. reopening the
// window after a failed connect starts a new attempt.
void LibraryBrowserModel::appeared()
{
    switch (connection_.kind) {
    case Connection::Kind::connecting:
        break;
    case Connection::Kind::connected:
        startChanges();
        resumeSelection();
        break;
    case Connection::Kind::idle:
    case Connection::Kind::failed:
        startConnect();
        break;
    }
}

void LibraryBrowserModel::disappeared()
{
    // Invalidating first means a connect that finishes later is ignored, so the idle set below
    // stays; connected and failed states are left as they are.
    connects_.invalidate();
    if (connection_.kind == Connection::Kind::connecting)
        setConnection(Connection::idle());

    // The flag is cleared together with the change stream's ticket, so after this no stream counts
    // as started.
    changes_.invalidate();
    hasChangesTask_ = false;

    // Each list stops its own load and keeps its items; the favourites model stops its counts task
    // and its five lists.
    artists_->cancel();
    allAlbums_->cancel();
    playlists_->cancel();
    artistAlbums_->cancel();
    if (discover_)
        discover_->cancel();
    favorites_->cancelLists();
    radios_->cancel();

    // The track load is dropped by ticket; a loaded or failed list stays, and only a loading state
    // goes back to idle.
    trackLoads_.invalidate();
    if (tracks_.kind == LoadState<QList<MusicBackendKit::LibraryTrack>>::Kind::loading)
        setTracks(LoadState<QList<MusicBackendKit::LibraryTrack>>::idle());

    // Same rule for the search: only a searching phase is reset, loaded results and failures stay.
    searches_.invalidate();
    if (search_.kind == SearchPhase::Kind::searching)
        setSearch(SearchPhase::idle());
}

// Starts a new attempt from any state, even while connecting or connected; the older attempt's
// result is then ignored.
void LibraryBrowserModel::retryConnection()
{
    startConnect();
}

// Sections ---------------------------------------------------------------------------------------

void LibraryBrowserModel::setSection(LibrarySection section)
{
    if (section_ == section)
        return;
    section_ = section;
    Q_EMIT sectionChanged();
    setSelectedPlaylist(std::nullopt);
    setSelectedArtist(std::nullopt);
    setSelectedAlbum(std::nullopt);
    if (isConnected())
        loadSection(false);
}

void LibraryBrowserModel::setAddingRadio(bool adding)
{
    if (isAddingRadio_ == adding)
        return;
    isAddingRadio_ = adding;
    Q_EMIT isAddingRadioChanged();
}

namespace {

// A list loads when asked to reload or when its phase is idle, e.g. returning to an already loaded
// artists section with reloading false keeps its rows.
template <typename T>
bool browserListNeedsLoad(const PagedList<T>& list, bool reloading)
{
    return reloading || list.phase().isIdle();
}

} // namespace

void LibraryBrowserModel::loadSection(bool reloading)
{
    // Each loader captures this copy of backend_ rather than `this`, so later page loads of a list
    // never refer to the model.
    const std::shared_ptr<MusicBackend> backend = backend_;
    switch (section_) {
    case LibrarySection::artists:
        if (browserListNeedsLoad(*artists_, reloading))
            artists_->reload([backend](PageRequest page, CancellationToken token) {
                return backend->artists(page, token);
            });
        break;
    case LibrarySection::albums:
        if (browserListNeedsLoad(*allAlbums_, reloading))
            allAlbums_->reload([backend](PageRequest page, CancellationToken token) {
                // No artist id is passed for the all-albums list.
                return backend->albums(std::optional<MediaID>(), page, token);
            });
        break;
    case LibrarySection::playlists:
        if (browserListNeedsLoad(*playlists_, reloading))
            playlists_->reload([backend](PageRequest page, CancellationToken token) {
                return backend->playlists(page, token);
            });
        break;
    case LibrarySection::radio:
        if (browserListNeedsLoad(*radios_, reloading))
            radios_->reload([backend](PageRequest page, CancellationToken token) {
                return backend->radios(page, token);
            });
        break;
    // Reloads the row list when idle or failed, then refreshes the selected row: always on a
    // reload, otherwise only when that row's items are idle or failed; with no selection or an
    // unknown row id it stops after the rows.
    case LibrarySection::discover: {
        if (!discover_)
            break;
        const auto rowsKind = discover_->rows().kind;
        using RowsKind = std::decay_t<decltype(discover_->rows())>::Kind;
        if (rowsKind == RowsKind::idle || rowsKind == RowsKind::failed)
            discover_->reloadRows();
        if (!discover_->selectedRowID())
            break;
        const auto row = discover_->row(*discover_->selectedRowID());
        if (!row)
            break;
        if (reloading) {
            discover_->refresh(*row);
        } else {
            const auto itemsKind = discover_->state(row->id()).kind;
            using ItemsKind = std::decay_t<decltype(discover_->state(row->id()))>::Kind;
            if (itemsKind == ItemsKind::idle || itemsKind == ItemsKind::failed)
                discover_->refresh(*row);
        }
        break;
    }
    case LibrarySection::favorites:
        favorites_->sectionAppeared(reloading);
        break;
    }
}

// Nothing happens while disconnected; otherwise the section reloads, the artist's albums reload
// through reload() with no loader argument only when an artist is selected, and the tracks reload
// with the stored loader.
void LibraryBrowserModel::refresh()
{
    if (!isConnected())
        return;
    loadSection(true);
    if (selectedArtist_)
        artistAlbums_->reload();
    if (trackLoader_)
        loadTracks(trackLoader_);
}

} // namespace LibraryBrowser
