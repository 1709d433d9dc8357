// The museum grid's item model: one row per skin of MuseumBrowserModel::items, in order,
// identified by its MD5 (one MD5 may stand on several rows: a page keeps its repeats). It follows
// the model's range signals and turns downloadedEntryChanged / downloadEntryChanged into
// dataChanged of every row of that MD5. Every fact the cell delegate paints is a role.
//
// Main thread. The museum model outlives the adapter.
#pragma once

#include "SkinMuseum/MuseumSkin.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

namespace SkinBrowser {
class MuseumBrowserModel;
}

namespace Tavlen {

class MuseumGridModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        DisplayNameRole = Qt::UserRole + 1, // displayName() (also display and accessible text)
        FilenameRole,                       // the file name as the service gave it
        ActionRole,                         // "Download", "Apply", "Retry", or "" while running
        RunningRole,                        // a download runs: the mini spinner instead of a button
        DownloadedRole,                     // a local copy exists: the badge
        LocalPathRole,                      // that copy's path, or ""
        TooltipTextRole,                    // the failure message, else the file name (plain text)
        CellIdentifierRole,                 // "skins.museum.cell." + md5
        ActionIdentifierRole,               // "skins.museum.action." + md5
        BadgeIdentifierRole,                // "skins.museum.downloaded." + md5 while downloaded, else ""
        MD5Role,
        ImageKeyRole, // what the image loader keys the screenshot by: the md5
    };

    explicit MuseumGridModel(SkinBrowser::MuseumBrowserModel& model, QObject* parent = nullptr);

    SkinBrowser::MuseumBrowserModel& browser() const { return model_; }
    std::optional<SkinMuseum::MuseumSkin> skin(int row) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void reset();
    void rebuildRows();
    void touchMD5(const QString& md5);

    SkinBrowser::MuseumBrowserModel& model_;
    int rows_ = 0;
    QHash<QString, QList<int>> rowsOfMD5_;
};

} // namespace Tavlen
