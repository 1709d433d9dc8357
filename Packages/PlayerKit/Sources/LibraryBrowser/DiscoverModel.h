// The recommendations of one music source: its recommendation rows and, per row (keyed by
// provider "/" item id), the row's items, each with its own load state, so the sidebar lists the
// rows at once and a row's items load only when the row is shown; the selected row; a persisted
// choice between the rows enabled by default and all rows; a delayed refresh that brings the
// loaded rows up to date shortly after something was played. Built by the library browser
// model only when the source has the recommendations capability.
//
// Loads (each a detached coroutine holding the model weakly, guarded by a generation):
//   reloadRows()      rows -> loading -> loaded | failed          (guard rowLoads_)
//   refresh(row)      items[key] -> loading (unless loaded, which stays shown) -> loaded | failed
//                     (one guard per key in itemLoads_; a key in runningItemKeys_ has a load)
//   scheduleRefresh() after refreshDelay, refresh(row) of every row whose items are loaded
//                     (a ClockTimer: a new call restarts the wait)
//   cancel()          every load stale; loading rows and items back to idle, the rest stays
// Cancellation never shows; a result of a stale generation is dropped.
//
// Threads: the main thread only.
#pragma once

#include "LibraryBrowser/LoadState.h"
#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/RecommendationItem.h"
#include "MusicBackendKit/RecommendationRow.h"
#include "Support/CancellationToken.h"
#include "Support/ClockTimer.h"
#include "Support/LatestOnly.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Support {
class Defaults;
class Sleeper;
}

namespace LibraryBrowser {

class DiscoverModel final : public QObject {
    Q_OBJECT

public:
    using Rows = QList<MusicBackendKit::RecommendationRow>;
    using Items = QList<MusicBackendKit::RecommendationItem>;
    using RowsLoader = std::function<QCoro::Task<Rows>(Support::CancellationToken)>;
    using ItemsLoader =
        std::function<QCoro::Task<Items>(MusicBackendKit::RecommendationRow, Support::CancellationToken)>;

    // `defaults` may be null (show-all is then not persisted and starts false). `defaults` and
    // `sleeper` outlive the model.
    DiscoverModel(RowsLoader rowsLoader, ItemsLoader itemsLoader, Support::Defaults* defaults,
                  std::chrono::milliseconds refreshDelay, Support::Sleeper& sleeper);
    // Loads through the backend's recommendationRows() and recommendationItems(), refresh
    // delay 1.5 s.
    DiscoverModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend, Support::Defaults& defaults,
                  Support::Sleeper& sleeper);
    ~DiscoverModel() override;

    // "discover.showAllRows"
    static QString showAllKey();

    // Observable ---------------------------------------------------------------------------------

    // The rows in server order.
    const LoadState<Rows>& rows() const { return rows_; }
    // The item state of every row key ever loaded; a key without entry is idle.
    const QHash<QString, LoadState<Items>>& items() const { return items_; }
    const std::optional<QString>& selectedRowID() const { return selectedRowID_; }
    void setSelectedRowID(std::optional<QString> key);
    bool showAll() const { return showAll_; }
    // A different value is written to the store at once; an equal one writes nothing.
    void setShowAll(bool showAll);

    // Derived ------------------------------------------------------------------------------------

    // The first loaded row with that key; none while the rows are not loaded.
    std::optional<MusicBackendKit::RecommendationRow> row(const QString& key) const;
    std::optional<MusicBackendKit::RecommendationRow> selectedRow() const;
    // Empty while the rows are not loaded. Follows rowsChanged and showAllChanged.
    Rows visibleRows() const;
    // 0 while the rows are not loaded.
    qsizetype hiddenByDefaultCount() const;
    // The item state of the row with that key; idle when there is none.
    LoadState<Items> state(const QString& key) const;
    std::chrono::milliseconds refreshDelay() const { return refreshDelay_; }

    // Loads ----------------------------------------------------------------------------------------

    // reloadRows() when the rows are idle or failed.
    void loadRowsIfNeeded();
    // refresh(row) when the row's items are idle or failed.
    void loadItemsIfNeeded(const MusicBackendKit::RecommendationRow& row);
    void reloadRows();
    // Loads the row's items again; loaded items stay shown until the result.
    void refresh(const MusicBackendKit::RecommendationRow& row);
    // Refreshes the rows whose items are loaded refreshDelay() after the last call.
    void scheduleRefresh();
    // Stops every load; loading states go back to idle, loaded and failed ones stay.
    void cancel();

Q_SIGNALS:
    void rowsChanged();
    void itemsChanged();
    void selectedRowIDChanged();
    void showAllChanged();

private:
    static QCoro::Task<void> runRows(QPointer<DiscoverModel> model, RowsLoader loader,
                                     Support::LatestOnly::Ticket ticket);
    static QCoro::Task<void> runItems(QPointer<DiscoverModel> model, ItemsLoader loader,
                                      MusicBackendKit::RecommendationRow row,
                                      Support::LatestOnly::Ticket ticket);
    void setRows(LoadState<Rows> rows);
    void setItemState(const QString& key, LoadState<Items> state);
    void finishItems(const QString& key, const Support::LatestOnly::Ticket& ticket, LoadState<Items> state);
    Support::LatestOnly& itemGuard(const QString& key);
    void refreshLoadedRows();

    RowsLoader rowsLoader_;
    ItemsLoader itemsLoader_;
    Support::Defaults* defaults_;
    std::chrono::milliseconds refreshDelay_;
    Support::Sleeper& sleeper_;

    LoadState<Rows> rows_;
    QHash<QString, LoadState<Items>> items_;
    std::optional<QString> selectedRowID_;
    bool showAll_ = false;

    Support::LatestOnly rowLoads_;
    std::map<QString, std::unique_ptr<Support::LatestOnly>> itemLoads_;
    QSet<QString> runningItemKeys_;
    Support::ClockTimer refreshTimer_;
};

} // namespace LibraryBrowser
