/*
 * Holds the Discover screen's load states: one LoadState for the list of recommendation rows, and
 * one per row key for that row's items. Each load runs in a coroutine that reports back only if
 * the model still exists and its ticket is still current. Row loads share one LatestOnly guard,
 * while item loads get a guard per key, created on first use. runningItemKeys_ lists the keys with
 * a load in flight so that cancel() can reach them. scheduleRefresh() reloads, after a delay, the
 * items of rows already loaded.
 */
#include "LibraryBrowser/DiscoverModel.h"

#include "LibraryBrowser/DiscoverRows.h"
#include "Support/CancelledError.h"
#include "Support/Defaults.h"
#include "Support/ErrorSentence.h"

#include <exception>

using MusicBackendKit::MusicBackend;
using MusicBackendKit::RecommendationRow;
using Support::CancellationToken;

namespace LibraryBrowser {

namespace {

constexpr std::chrono::milliseconds discoverStandardRefreshDelay{1500};

} // namespace

DiscoverModel::DiscoverModel(RowsLoader rowsLoader, ItemsLoader itemsLoader, Support::Defaults* defaults,
                             std::chrono::milliseconds refreshDelay, Support::Sleeper& sleeper)
    : rowsLoader_(std::move(rowsLoader)), itemsLoader_(std::move(itemsLoader)), defaults_(defaults),
      refreshDelay_(refreshDelay), sleeper_(sleeper)
{
    // Without Defaults, showAll starts false and is never stored.
    if (defaults_)
        showAll_ = defaults_->boolValue(showAllKey()).valueOr(false);
}

DiscoverModel::DiscoverModel(std::shared_ptr<MusicBackend> backend, Support::Defaults& defaults,
                             Support::Sleeper& sleeper)
    : DiscoverModel(
          [backend](CancellationToken token) { return backend->recommendationRows(token); },
          [backend](RecommendationRow row, CancellationToken token) {
              return backend->recommendationItems(std::move(row), token);
          },
          &defaults, discoverStandardRefreshDelay, sleeper)
{
}

DiscoverModel::~DiscoverModel() = default;

QString DiscoverModel::showAllKey()
{
    return QStringLiteral("discover.showAllRows");
}

void DiscoverModel::setSelectedRowID(std::optional<QString> key)
{
    if (selectedRowID_ == key)
        return;
    selectedRowID_ = std::move(key);
    Q_EMIT selectedRowIDChanged();
}

void DiscoverModel::setShowAll(bool showAll)
{
    if (showAll_ == showAll)
        return;
    showAll_ = showAll;
    if (defaults_)
        defaults_->set(showAllKey(), showAll);
    Q_EMIT showAllChanged();
}

std::optional<RecommendationRow> DiscoverModel::row(const QString& key) const
{
    if (rows_.kind != LoadState<Rows>::Kind::loaded)
        return std::nullopt;
    for (const RecommendationRow& candidate : *rows_.value)
        if (candidate.id() == key)
            return candidate;
    return std::nullopt;
}

std::optional<RecommendationRow> DiscoverModel::selectedRow() const
{
    if (!selectedRowID_)
        return std::nullopt;
    // A selected key no longer among the loaded rows gives nullopt, while the selection itself is
    // kept.
    return row(*selectedRowID_);
}

DiscoverModel::Rows DiscoverModel::visibleRows() const
{
    if (rows_.kind != LoadState<Rows>::Kind::loaded)
        return {};
    return DiscoverRows::visible(*rows_.value, showAll_);
}

qsizetype DiscoverModel::hiddenByDefaultCount() const
{
    if (rows_.kind != LoadState<Rows>::Kind::loaded)
        return 0;
    return DiscoverRows::hiddenCount(*rows_.value);
}

LoadState<DiscoverModel::Items> DiscoverModel::state(const QString& key) const
{
    return items_.value(key);
}

void DiscoverModel::loadRowsIfNeeded()
{
    // Only idle and failed start a load; a load in flight or a loaded list is left alone.
    if (rows_.kind == LoadState<Rows>::Kind::idle || rows_.kind == LoadState<Rows>::Kind::failed)
        reloadRows();
}

void DiscoverModel::loadItemsIfNeeded(const RecommendationRow& row)
{
    const auto kind = state(row.id()).kind;
    if (kind == LoadState<Items>::Kind::idle || kind == LoadState<Items>::Kind::failed)
        refresh(row);
}

// Rows -------------------------------------------------------------------------------------------

void DiscoverModel::setRows(LoadState<Rows> rows)
{
    // Equal states emit nothing, so repeated identical updates do not make views refresh.
    if (rows_ == rows)
        return;
    rows_ = std::move(rows);
    Q_EMIT rowsChanged();
}

void DiscoverModel::reloadRows()
{
    // A fresh ticket is taken before the state changes; runRows writes back only while isCurrent
    // holds for it.
    const Support::LatestOnly::Ticket ticket = rowLoads_.begin();
    setRows(LoadState<Rows>::loading());
    // The task is not awaited here; the coroutine reports back through the QPointer on its own.
    [[maybe_unused]] QCoro::Task<void> task = runRows(QPointer(this), rowsLoader_, ticket);
}

QCoro::Task<void> DiscoverModel::runRows(QPointer<DiscoverModel> model, RowsLoader loader,
                                         Support::LatestOnly::Ticket ticket)
{
    std::optional<Rows> rows;
    std::exception_ptr failure;
    try {
        // The loader is called inside the try, so a throw from the call itself, not only from the
        // awaited result, becomes a failure.
        auto loading = loader(ticket.token);
        rows = co_await std::move(loading);
    } catch (const Support::CancelledError&) {
        // Cancellation leaves the state as it is.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The model may have been destroyed during the load, or a later reloadRows() or cancel() may
    // have moved the guard past this ticket.
    if (!model || !model->rowLoads_.isCurrent(ticket))
        co_return;
    if (failure)
        model->setRows(LoadState<Rows>::failed(Support::errorSentenceOrUnknown(failure)));
    else
        model->setRows(LoadState<Rows>::loaded(std::move(*rows)));
}

// Items ------------------------------------------------------------------------------------------

Support::LatestOnly& DiscoverModel::itemGuard(const QString& key)
{
    auto found = itemLoads_.find(key);
    if (found == itemLoads_.end())
        found = itemLoads_.emplace(key, std::make_unique<Support::LatestOnly>()).first;
    return *found->second;
}

void DiscoverModel::setItemState(const QString& key, LoadState<Items> state)
{
    const auto found = items_.constFind(key);
    if (found != items_.constEnd() && *found == state)
        return;
    // An idle state for a key with no entry stores nothing and emits nothing.
    if (found == items_.constEnd() && state.isIdle())
        return;
    items_.insert(key, std::move(state));
    Q_EMIT itemsChanged();
}

void DiscoverModel::refresh(const RecommendationRow& row)
{
    const QString key = row.id();
    const Support::LatestOnly::Ticket ticket = itemGuard(key).begin();
    // Recorded so cancel() can find this key; finishItems removes it only for the current ticket.
    runningItemKeys_.insert(key);
    // A row already loaded keeps showing its items while they refresh, rather than falling back to
    // loading.
    if (state(key).kind != LoadState<Items>::Kind::loaded)
        setItemState(key, LoadState<Items>::loading());
    [[maybe_unused]] QCoro::Task<void> task = runItems(QPointer(this), itemsLoader_, row, ticket);
}

QCoro::Task<void> DiscoverModel::runItems(QPointer<DiscoverModel> model, ItemsLoader loader,
                                          RecommendationRow row, Support::LatestOnly::Ticket ticket)
{
    const QString key = row.id();
    std::optional<Items> items;
    std::exception_ptr failure;
    try {
        auto loading = loader(std::move(row), ticket.token);
        items = co_await std::move(loading);
    } catch (const Support::CancelledError&) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Unlike runRows, the ticket check happens in finishItems, which looks up the key's guard.
    if (!model)
        co_return;
    if (failure)
        model->finishItems(key, ticket, LoadState<Items>::failed(Support::errorSentenceOrUnknown(failure)));
    else
        model->finishItems(key, ticket, LoadState<Items>::loaded(std::move(*items)));
}

void DiscoverModel::finishItems(const QString& key, const Support::LatestOnly::Ticket& ticket,
                                LoadState<Items> state)
{
    // A superseded result is dropped and leaves the key in runningItemKeys_ for the newer load to
    // clear.
    if (!itemGuard(key).isCurrent(ticket))
        return;
    runningItemKeys_.remove(key);
    setItemState(key, std::move(state));
}

// Delayed refresh and stopping -------------------------------------------------------------------

void DiscoverModel::scheduleRefresh()
{
    const QPointer<DiscoverModel> self(this);
    // The callback holds a QPointer, so a timer that fires after the model is gone does nothing.
    refreshTimer_.start(sleeper_, refreshDelay_, [self] {
        if (self)
            self->refreshLoadedRows();
    });
}

void DiscoverModel::refreshLoadedRows()
{
    if (rows_.kind != LoadState<Rows>::Kind::loaded)
        return;
    // Copied first, because refresh() emits itemsChanged, and a connected slot could replace rows_
    // while this loop runs.
    const Rows rows = *rows_.value;
    for (const RecommendationRow& row : rows)
        if (state(row.id()).kind == LoadState<Items>::Kind::loaded)
            refresh(row);
}

void DiscoverModel::cancel()
{
    rowLoads_.invalidate();
    // A row list still loading returns to idle, so a later loadRowsIfNeeded() starts again.
    if (rows_.kind == LoadState<Rows>::Kind::loading)
        setRows(LoadState<Rows>::idle());
    refreshTimer_.cancel();
    // Taken and emptied at once. Each key's guard is invalidated and a loading state returns to
    // idle, while a loaded row that was refreshing keeps its items.
    const QSet<QString> running = std::exchange(runningItemKeys_, {});
    for (const QString& key : running) {
        itemGuard(key).invalidate();
        if (state(key).kind == LoadState<Items>::Kind::loading)
            setItemState(key, LoadState<Items>::idle());
    }
}

} // namespace LibraryBrowser
