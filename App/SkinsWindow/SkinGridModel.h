// The library grid's item model: one row per record of SkinBrowserModel::items, in order,
// identified by its id. It follows the model's range signals (a page appended is one insert, a
// trash one removal, a new list one reset) and turns currentSkinIDChanged into dataChanged of the
// two rows it touches. Every fact the cell delegate paints is a role, so tests read roles.
//
// Main thread. The browser model outlives the adapter.
#pragma once

#include "SkinLibrary/SkinRecord.h"

#include <QAbstractListModel>
#include <QHash>

#include <optional>

namespace SkinBrowser {
class SkinBrowserModel;
}

namespace Tavlen {

class SkinGridModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // the record's name (also display and accessible text)
        StatusSymbolRole,            // "exclamationmark.triangle" (partial), "xmark.octagon" (failed), ""
        FileCountRole,               // "3" for fileCount ≥ 2, else ""
        CurrentRole,                 // the record is currentSkinID
        EnabledRole,                 // a click applies it (not failed)
        OpacityRole,                 // 0.5 for failed, 1
        WarningsTextRole,            // the tooltip as plain text: warnings joined by "\n" (ok: "")
        IdentifierRole,              // "skins.cell"
        IdRole,                      // the record's id
        ImageKeyRole,                // what the image loader keys the thumbnail by: "<id>:<hash>"
        WantsImageRole,              // a thumbnail is ever asked for (not failed)
    };

    explicit SkinGridModel(SkinBrowser::SkinBrowserModel& model, QObject* parent = nullptr);

    SkinBrowser::SkinBrowserModel& browser() const { return model_; }
    // The record of a row; none outside the rows.
    std::optional<SkinLibrary::SkinRecord> record(int row) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void reset();
    void rebuildRows();
    void currentChanged();
    void touchID(std::optional<qint64> id);

    SkinBrowser::SkinBrowserModel& model_;
    int rows_ = 0;
    QHash<qint64, int> rowOfID_;
    std::optional<qint64> current_;
};

} // namespace Tavlen
