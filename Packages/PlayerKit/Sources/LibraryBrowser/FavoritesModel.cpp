/*
 * Keeps a source's favourites: a paged list per kind, the per-kind counts, and each item's
 * favourite state. Lists load when their kind is selected or the section appears, and counts load
 * in one task that makes one call per kind. An item's state comes from an override written by
 * set(), then the server-confirmed value, then the caller's stored value. Per-item generations
 * drop results that a later set() overtook. reset() clears all of it and cancels every load.
 */
#include "LibraryBrowser/FavoritesModel.h"

#include "Support/ErrorSentence.h"
#include "Support/TaskGroup.h"

#include <algorithm>

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryRadio;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackend;
using MusicBackendKit::PageRequest;
using Support::CancellationToken;

namespace LibraryBrowser {

namespace {

constexpr qint64 favoritesPrefetchDistance = 10;

// One kind's count, or none when the call fails in any way (cancellation included).
QCoro::Task<std::optional<qint64>> favoritesCountOf(std::shared_ptr<MusicBackend> backend, MediaKind kind,
                                                    CancellationToken token)
{
    // Catching everything turns any failure into a missing count, so one failing kind never stops
    // the others.
    try {
        auto counting = backend->favoriteCount(kind, token);
        co_return co_await std::move(counting);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

FavoritesModel::FavoritesModel(std::shared_ptr<MusicBackend> backend, qint64 pageSize)
    : backend_(std::move(backend)),
      tracks_(std::make_shared<PagedList<LibraryTrack>>(pageSize, favoritesPrefetchDistance)),
      albums_(std::make_shared<PagedList<LibraryAlbum>>(pageSize, favoritesPrefetchDistance)),
      artists_(std::make_shared<PagedList<LibraryArtist>>(pageSize, favoritesPrefetchDistance)),
      playlists_(std::make_shared<PagedList<LibraryPlaylist>>(pageSize, favoritesPrefetchDistance)),
      radios_(std::make_shared<PagedList<LibraryRadio>>(pageSize, favoritesPrefetchDistance))
{
}

// Stops an outstanding counts load; the coroutine then finds its QPointer null and writes nothing.
FavoritesModel::~FavoritesModel()
{
    if (countsCancel_)
        countsCancel_->cancel();
}

// Tracks is handled after the switch, so every path returns, even for a value outside the enum.
template <typename Visit>
decltype(auto) FavoritesModel::withList(FavoriteKind kind, Visit&& visit) const
{
    switch (kind) {
    case FavoriteKind::albums: return visit(*albums_);
    case FavoriteKind::artists: return visit(*artists_);
    case FavoriteKind::playlists: return visit(*playlists_);
    case FavoriteKind::radios: return visit(*radios_);
    case FavoriteKind::tracks: break;
    }
    return visit(*tracks_);
}

bool FavoritesModel::isAvailable() const
{
    return backend_->capabilities().contains(BackendCapabilities::favorites);
}

const ListPhase& FavoritesModel::phase(FavoriteKind kind) const
{
    return withList(kind, [](const PagedListBase& list) -> const ListPhase& { return list.phase(); });
}

// Example: stored true and confirmed false with no override gives false; with no entries and no
// stored value, the result is false.
bool FavoritesModel::isFavorite(const MediaID& id, std::optional<bool> stored) const
{
    if (const auto found = overrides_.constFind(id); found != overrides_.constEnd())
        return *found;
    if (const auto found = confirmed_.constFind(id); found != confirmed_.constEnd())
        return *found;
    return stored.value_or(false);
}

// True when any state is false, so a mixed selection becomes all favourites; an empty list gives
// false.
bool FavoritesModel::target(const QList<bool>& states)
{
    return std::any_of(states.cbegin(), states.cend(), [](bool state) { return !state; });
}

void FavoritesModel::setSelectedKind(FavoriteKind kind)
{
    if (selectedKind_ == kind)
        return;
    selectedKind_ = kind;
    Q_EMIT selectedKindChanged();
    if (phase(kind).isIdle())
        reloadList(kind);
}

// Loads ------------------------------------------------------------------------------------------

void FavoritesModel::reloadList(FavoriteKind kind)
{
    // Without the favourites capability no list ever starts loading.
    if (!isAvailable())
        return;
    const std::shared_ptr<MusicBackend> backend = backend_;
    switch (kind) {
    case FavoriteKind::tracks:
        tracks_->reload([backend](PageRequest page, CancellationToken token) {
            return backend->favoriteTracks(page, token);
        });
        break;
    case FavoriteKind::albums:
        albums_->reload([backend](PageRequest page, CancellationToken token) {
            return backend->favoriteAlbums(page, token);
        });
        break;
    case FavoriteKind::artists:
        artists_->reload([backend](PageRequest page, CancellationToken token) {
            return backend->favoriteArtists(page, token);
        });
        break;
    case FavoriteKind::playlists:
        playlists_->reload([backend](PageRequest page, CancellationToken token) {
            return backend->favoritePlaylists(page, token);
        });
        break;
    case FavoriteKind::radios:
        radios_->reload([backend](PageRequest page, CancellationToken token) {
            return backend->favoriteRadios(page, token);
        });
        break;
    }
}

void FavoritesModel::sectionAppeared(bool reloading)
{
    if (!isAvailable())
        return;
    // A reload starts counts (unless a task is running) and reloads the selected list whatever its
    // phase. A plain appearance starts counts only when none are known, and loads the list only
    // when it is idle.
    if (reloading || counts_.isEmpty()) {
        startCountsTask();
        if (reloading) {
            reloadList(selectedKind_);
            return;
        }
    }
    if (phase(selectedKind_).isIdle())
        reloadList(selectedKind_);
}

void FavoritesModel::startCountsTask()
{
    // A nonzero serial marks a running counts task, so a second start is ignored rather than
    // duplicated.
    if (countsTaskSerial_ != 0)
        return;
    countsTaskSerial_ = ++countsTasksStarted_;
    countsCancel_ = std::make_unique<Support::CancellationSource>();
    [[maybe_unused]] QCoro::Task<void> task =
        runCountsTask(QPointer(this), countsTaskSerial_, countsCancel_->token());
}

QCoro::Task<void> FavoritesModel::runCountsTask(QPointer<FavoritesModel> model, qint64 serial,
                                                CancellationToken token)
{
    auto loading = model->loadCounts(token);
    co_await std::move(loading);
    // Clears the marker only if no newer task took its place; after cancelLists() the serial
    // differs, and this task leaves state alone.
    if (model && model->countsTaskSerial_ == serial) {
        model->countsTaskSerial_ = 0;
        model->countsCancel_.reset();
    }
}

QCoro::Task<void> FavoritesModel::loadCounts(CancellationToken token)
{
    return runLoadCounts(QPointer(this), backend_, std::move(token));
}

QCoro::Task<void> FavoritesModel::runLoadCounts(QPointer<FavoritesModel> model,
                                                std::shared_ptr<MusicBackend> backend,
                                                CancellationToken token)
{
    // If a newer load started or the model was destroyed during the wait, these results are
    // dropped.
    const qint64 generation = ++model->countsGeneration_;
    // Children catch their own errors and take the counts task's token, so cancelling the task
    // ends the requests while the group itself still collects what came back.
    Support::TaskGroup<std::optional<qint64>> group;
    for (const FavoriteKind kind : FavoriteKind::allCases())
        group.add([backend, kind, token](CancellationToken) {
            return favoritesCountOf(backend, kind.mediaKind(), token);
        });
    auto all = group.waitForAll();
    const std::vector<std::optional<qint64>> results = co_await std::move(all);
    if (!model || model->countsGeneration_ != generation)
        co_return;
    QHash<FavoriteKind, qint64> counts;
    // Results are indexed like allCases(), the order in which the children were added; a failed
    // kind is absent from the hash, not zero.
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i])
            counts.insert(FavoriteKind::allCases()[i], *results[i]);
    model->setCounts(std::move(counts));
}

void FavoritesModel::setCounts(QHash<FavoriteKind, qint64> counts)
{
    // An equal hash emits no countsChanged.
    if (counts_ == counts)
        return;
    counts_ = std::move(counts);
    Q_EMIT countsChanged();
}

void FavoritesModel::cancelLists()
{
    if (countsCancel_)
        countsCancel_->cancel();
    countsCancel_.reset();
    countsTaskSerial_ = 0;
    tracks_->cancel();
    albums_->cancel();
    artists_->cancel();
    playlists_->cancel();
    radios_->cancel();
}

// Favourite state --------------------------------------------------------------------------------

void FavoritesModel::setOverride(const MediaID& id, std::optional<bool> value)
{
    // Signals only on a real change; inserting the same value or removing an absent id is silent.
    if (value) {
        const auto found = overrides_.constFind(id);
        if (found != overrides_.constEnd() && *found == *value)
            return;
        overrides_.insert(id, *value);
    } else if (!overrides_.remove(id)) {
        return;
    }
    Q_EMIT overridesChanged();
}

QCoro::Task<std::optional<QString>> FavoritesModel::set(MediaID id, bool value)
{
    // shared_from_this() keeps the model alive for the request, so the model must be owned by a
    // shared_ptr.
    return runSet(shared_from_this(), std::move(id), value);
}

QCoro::Task<std::optional<QString>> FavoritesModel::runSet(std::shared_ptr<FavoritesModel> model,
                                                           MediaID id, bool value)
{
    // Example: set(id, true) takes generation 1 and set(id, false) then takes 2. When the first
    // request returns, 1 differs from 2, and it returns without touching state.
    const qint64 generation = model->generations_.value(id, 0) + 1;
    model->generations_.insert(id, generation);
    // Optimistic: isFavorite reports the new value before the server answers.
    model->setOverride(id, value);
    std::exception_ptr failure;
    try {
        auto request = model->backend_->setFavorite(id, value, CancellationToken());
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (model->generations_.value(id, 0) != generation)
        co_return std::nullopt;
    if (!failure) {
        model->applyFavorite(value, id);
        co_return std::nullopt;
    }
    // On failure the override is dropped, so the item shows its confirmed or stored state again,
    // and the error sentence goes to the caller.
    model->setOverride(id, std::nullopt);
    co_return Support::errorSentenceOrUnknown(failure);
}

QCoro::Task<std::optional<QString>> FavoritesModel::toggle(MediaID id, std::optional<bool> stored)
{
    // Flips the resolved state, overrides included, so a quick second toggle reverses the pending
    // one.
    const bool value = !isFavorite(id, stored);
    return set(std::move(id), value);
}

void FavoritesModel::applyFavorite(std::optional<bool> value, const MediaID& id)
{
    const bool recorded = value.value_or(false);
    // Removes the override only when it matches, so a differing override from a newer set() stays
    // in force.
    if (const auto found = overrides_.constFind(id); found != overrides_.constEnd() && *found == recorded)
        setOverride(id, std::nullopt);
    const auto found = confirmed_.constFind(id);
    if (found == confirmed_.constEnd() || *found != recorded) {
        confirmed_.insert(id, recorded);
        Q_EMIT confirmedChanged();
    }
    if (onConfirmed)
        onConfirmed(id, recorded);
}

void FavoritesModel::favoritesChanged(const MediaID& id, bool value)
{
    const FavoriteKind kind(id.kind);
    // Patches the record in place, then reloads the list only if it ever left idle; an idle list
    // fetches fresh data when it is shown.
    const bool shown = withList(kind, [&](auto& list) {
        list.update(id, [value](auto& record) { record.isFavorite = value; });
        return !list.phase().isIdle();
    });
    if (shown)
        reloadList(kind);
    // Counts refresh only when some were loaded before and no counts task is running.
    if (!counts_.isEmpty() && countsTaskSerial_ == 0)
        startCountsTask();
}

void FavoritesModel::reset()
{
    if (!overrides_.isEmpty()) {
        overrides_.clear();
        Q_EMIT overridesChanged();
    }
    if (!confirmed_.isEmpty()) {
        confirmed_.clear();
        Q_EMIT confirmedChanged();
    }
    // An in-flight set() then finds 0 against its own generation and returns without touching
    // state.
    generations_.clear();
    cancelLists();
    // Empty counts make the next sectionAppeared() load them again.
    setCounts({});
    tracks_->reset();
    albums_->reset();
    artists_->reset();
    playlists_->reset();
    radios_->reset();
}

} // namespace LibraryBrowser
