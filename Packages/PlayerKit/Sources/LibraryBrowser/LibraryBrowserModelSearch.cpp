// The debounced search, the live library changes and adding a radio station of the library
// browser model.
//
// Search: every keystroke cancels the previous search task and raises the search generation;
// the new task sleeps the debounce on the injected sleeper (a cancelled sleep ends it silently),
// then searches with the trimmed text. Results and failures apply only while their generation
// is current. The query itself never reaches the log, only its length.
#include "LibraryBrowser/LibraryBrowserModel.h"

#include "LibraryBrowser/DiscoverModel.h"
#include "Support/ErrorSentence.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/PlaylistEditor.h"
#include "MusicBackendKit/RadioURLInput.h"
#include "Support/CancelledError.h"
#include "Support/Logging.h"
#include "Support/Sleeper.h"

Q_DECLARE_LOGGING_CATEGORY(lcLibraryBrowserModel)

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryChange;
using MusicBackendKit::MusicBackend;
using MusicBackendKit::SearchResults;

namespace LibraryBrowser {

// Search -----------------------------------------------------------------------------------------

void LibraryBrowserModel::setSearchText(QString text)
{
    // Equal text returns early, so setting the same text again emits nothing and leaves a pending
    // debounce or running search untouched.
    if (searchText_ == text)
        return;
    searchText_ = std::move(text);
    Q_EMIT searchTextChanged();
    // Every real change goes through the debounce; searchNow takes the same path without the
    // sleep.
    scheduleSearch(false);
}

bool LibraryBrowserModel::isSearching() const
{
    // Whitespace-only text counts as not searching, matching the trimmed query that scheduleSearch
    // uses.
    return !searchText_.trimmed().isEmpty();
}

void LibraryBrowserModel::searchNow()
{
    scheduleSearch(true);
}

void LibraryBrowserModel::setSearch(SearchPhase search)
{
    if (search_ == search)
        return;
    search_ = std::move(search);
    Q_EMIT searchChanged();
}

void LibraryBrowserModel::scheduleSearch(bool immediate)
{
    // The ticket is taken before the empty check, so clearing the text also makes any earlier
    // search stale: its result or failure will no longer pass isCurrent and cannot overwrite the
    // idle phase.
    const Support::LatestOnly::Ticket ticket = searches_.begin();
    QString query = searchText_.trimmed();
    if (query.isEmpty()) {
        setSearch(SearchPhase::idle());
        return;
    }
    // The returned task is not kept; the coroutine goes on by itself, and until the debounce ends
    // it holds the model only weakly.
    [[maybe_unused]] QCoro::Task<void> task =
        runSearch(weak_from_this(), backend_, sleeper_, ticket, std::move(query), immediate,
                  searchDelay_, searchLimit_);
}

// The model arrives as a weak pointer so that a pending debounce does not keep a closed model
// alive; the backend is shared and stays alive for the whole request.
QCoro::Task<void> LibraryBrowserModel::runSearch(std::weak_ptr<LibraryBrowserModel> weakModel,
                                                 std::shared_ptr<MusicBackend> backend,
                                                 Support::Sleeper& sleeper,
                                                 Support::LatestOnly::Ticket ticket, QString query,
                                                 bool immediate, std::chrono::milliseconds delay,
                                                 qint64 limit)
{
    // searchNow passes immediate, which skips the sleep entirely.
    if (!immediate) {
        try {
            auto sleeping = sleeper.sleep(delay, ticket.token);
            co_await std::move(sleeping);
        } catch (...) {
            // A newer keystroke or the window closing: the debounce ends silently.
            co_return;
        }
    }
    // From the request on the task keeps the model until the result is applied.
    const std::shared_ptr<LibraryBrowserModel> model = weakModel.lock();
    // beginSearch checks the ticket again, because a newer keystroke may have arrived during the
    // sleep; a stale ticket ends here without touching the phase.
    if (!model || !model->beginSearch(ticket, query))
        co_return;
    SearchResults results;
    std::exception_ptr failure;
    try {
        auto searching = backend->search(query, limit, ticket.token);
        results = co_await std::move(searching);
    } catch (const Support::CancelledError&) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is always reported, but it is shown as the failed phase only while its ticket is
    // still current.
    if (failure) {
        model->report(failure, FailurePhase::browse);
        if (model->searches_.isCurrent(ticket))
            model->setSearch(SearchPhase::failed(Support::errorSentenceOrUnknown(failure)));
        co_return;
    }
    // A result whose ticket went stale during the request is dropped.
    if (model->searches_.isCurrent(ticket))
        model->setSearch(SearchPhase::loaded(std::move(results)));
}

bool LibraryBrowserModel::beginSearch(const Support::LatestOnly::Ticket& ticket, const QString& query)
{
    if (!searches_.isCurrent(ticket))
        return false;
    setSearch(SearchPhase::searching());
    // Logs only the length of the query, never its text.
    qCDebug(lcLibraryBrowserModel, "search, %lld characters", static_cast<long long>(query.size()));
    return true;
}

// Library changes --------------------------------------------------------------------------------

void LibraryBrowserModel::startChanges()
{
    if (hasChangesTask_)
        return;
    hasChangesTask_ = true;
    const Support::LatestOnly::Ticket ticket = changes_.begin();
    [[maybe_unused]] QCoro::Task<void> task =
        runChanges(QPointer(this), backend_->libraryChanges(), ticket);
}

QCoro::Task<void> LibraryBrowserModel::runChanges(QPointer<LibraryBrowserModel> model,
                                                  Support::Channel<LibraryChange> changes,
                                                  Support::LatestOnly::Ticket ticket)
{
    for (;;) {
        std::optional<LibraryChange> change;
        try {
            auto taking = changes.next(ticket.token);
            change = co_await std::move(taking);
        } catch (...) {
            co_return;
        }
        if (!change || ticket.token.isCancelled() || !model)
            co_return;
        model->apply(*change);
    }
}

void LibraryBrowserModel::reloadPlaylistsIfLoaded()
{
    if (!playlists_->phase().isIdle())
        playlists_->reload();
}

void LibraryBrowserModel::apply(const LibraryChange& change)
{
    switch (change.kind) {
    case LibraryChange::Kind::playlistAdded:
        reloadPlaylistsIfLoaded();
        break;
    case LibraryChange::Kind::playlistUpdated:
        if (playlistEditor_->isOpen(change.id))
            playlistEditor_->reloadIfOpen(change.id);
        else if (selectedPlaylist_ && selectedPlaylist_->id == change.id && trackLoader_)
            loadTracks(trackLoader_);
        reloadPlaylistsIfLoaded();
        break;
    case LibraryChange::Kind::playlistDeleted:
        if (selectedPlaylist_ && selectedPlaylist_->id == change.id)
            setSelectedPlaylist(std::nullopt);
        reloadPlaylistsIfLoaded();
        break;
    case LibraryChange::Kind::favoriteChanged:
        favorites_->applyFavorite(change.isFavorite, change.id);
        break;
    case LibraryChange::Kind::played:
        if (discover_)
            discover_->scheduleRefresh();
        break;
    }
    if (onLibraryChange)
        onLibraryChange(change);
}

// Radio ------------------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> LibraryBrowserModel::addRadio(QString url, QString name)
{
    if (!has(BackendCapabilities::radio))
        co_return QStringLiteral("This library has no radio stations.");
    const std::optional<MusicBackendKit::RadioURLInput::Accepted> accepted =
        MusicBackendKit::RadioURLInput::parse(url, name);
    if (!accepted)
        co_return QStringLiteral("Enter an http or https stream URL.");

    // `this` is not used after the await: the model may be gone by then.
    const QPointer<LibraryBrowserModel> model(this);
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryRadio>> radios = radios_;
    const std::shared_ptr<MusicBackend> backend = backend_;
    std::optional<QString> failure;
    try {
        auto adding = backend->addRadio(accepted->url, accepted->name, {});
        co_await std::move(adding);
    } catch (...) {
        failure = Support::errorSentenceOrUnknown(std::current_exception());
    }
    if (failure)
        co_return failure;
    if (model && !radios->phase().isIdle())
        radios->reload();
    co_return std::nullopt;
}

} // namespace LibraryBrowser
