// The recommendations of one music source: its recommendation rows and, per row, the row's
// items, each with its own load state; the selected row; a delayed refresh after something was
// played. Built by the library browser model only when the source has the recommendations
// capability.
//
// This is the model's outline: the selected row is kept, every load stays idle and the loads do
// nothing yet.
//
// Threads: the main thread only.
#pragma once

#include "LibraryBrowser/LoadState.h"
#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/RecommendationItem.h"
#include "MusicBackendKit/RecommendationRow.h"

#include <QList>
#include <QObject>
#include <QString>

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
    // `defaults` and `sleeper` outlive the model.
    DiscoverModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend, Support::Defaults& defaults,
                  Support::Sleeper& sleeper);

    // The rows in the order to show.
    const LoadState<QList<MusicBackendKit::RecommendationRow>>& rows() const { return rows_; }
    void reloadRows();
    // Loads the row's items again.
    void refresh(const MusicBackendKit::RecommendationRow& row);
    // The item state of the row with that key (provider "/" item id).
    LoadState<QList<MusicBackendKit::RecommendationItem>> state(const QString& key) const;
    // The row with that key among the loaded rows.
    std::optional<MusicBackendKit::RecommendationRow> row(const QString& key) const;

    const std::optional<QString>& selectedRowID() const { return selectedRowID_; }
    void setSelectedRowID(std::optional<QString> key);

    // Refreshes the loaded rows a while after something was played.
    void scheduleRefresh();
    // Stops every running load.
    void cancel();

Q_SIGNALS:
    void selectedRowIDChanged();

private:
    std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    Support::Defaults& defaults_;
    Support::Sleeper& sleeper_;
    LoadState<QList<MusicBackendKit::RecommendationRow>> rows_;
    std::optional<QString> selectedRowID_;
};

} // namespace LibraryBrowser
