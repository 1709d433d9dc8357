// The library grid ("skins.grid"): SkinsGrid over SkinGridModel with SkinCellDelegate. A click on
// a cell applies its skin; its context menu "Move to Trash" ("skins.cell.trash") trashes it at
// once; rows entering the view page the model and ask for their thumbnails (never for a failed
// record).
//
// Main thread. The browser model outlives the view.
#pragma once

#include "SkinsGrid.h"

#include <QPointer>

#include <QMenu>

namespace SkinBrowser {
class SkinBrowserModel;
}

namespace Tavlen {

class SkinGridModel;
class SkinCellDelegate;

class SkinGridView final : public SkinsGrid {
    Q_OBJECT

public:
    explicit SkinGridView(SkinBrowser::SkinBrowserModel& model, QWidget* parent = nullptr);

    SkinGridModel& gridModel() const { return *gridModel_; }
    // The context menu last opened (tests).
    QMenu* contextMenu() const { return menu_; }

protected:
    void rowAppeared(int row) override;
    void retryLoadMore() override;
    void contextMenuForRow(int row, const QPoint& globalPosition) override;
    // Applies the row's skin unless it failed.
    void activateRow(int row) override;

private:
    SkinBrowser::SkinBrowserModel& model_;
    SkinGridModel* gridModel_;
    SkinCellDelegate* cells_;
    QPointer<QMenu> menu_;
};

} // namespace Tavlen
