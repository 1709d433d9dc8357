// The museum grid ("skins.museum.grid"): SkinsGrid over MuseumGridModel with MuseumCellDelegate.
// A double click on a cell's thumbnail area or a click on its button performs the primary action
// (without a skins folder: the skin library's folder panel); the context menu opens the skin's
// page at the museum and, for a local copy, its folder in the file manager and "Move to Trash"
// (the player model's, no confirmation). Rows entering the view page the model and fetch their
// screenshots, decoded on a worker after a check of the declared size.
//
// Main thread. The museum model and the player model outlive the view.
#pragma once

#include "SkinsGrid.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>

#include <optional>

#include <QMenu>
class QTimer;

namespace SkinBrowser {
class MuseumBrowserModel;
}

namespace Tavlen {

class MuseumCellDelegate;
class MuseumGridModel;
class PlayerModel;

class MuseumGridView final : public SkinsGrid {
    Q_OBJECT

public:
    // Outside screenshots larger than this on a side are refused before any pixel is decoded.
    static constexpr int maximumScreenshotSide = 8192;

    MuseumGridView(PlayerModel& player, SkinBrowser::MuseumBrowserModel& model, QWidget* parent = nullptr);

    MuseumGridModel& gridModel() const { return *gridModel_; }
    QMenu* contextMenu() const { return menu_; }
    // The primary action of a row's skin, as its button does.
    void performPrimaryAction(int row);
    bool isSpinnerRunning() const;

    // The first image of `bytes` when its declared size is within the cap; none for empty bytes,
    // no image, a truncated one or one declaring more than 8192 pixels a side. Any thread.
    static std::optional<QImage> decodeScreenshot(const QByteArray& bytes);

protected:
    void rowAppeared(int row) override;
    void retryLoadMore() override;
    void contextMenuForRow(int row, const QPoint& globalPosition) override;
    void activateRow(int row) override { performPrimaryAction(row); }

private:
    void updateSpinner();

    PlayerModel& player_;
    SkinBrowser::MuseumBrowserModel& model_;
    MuseumGridModel* gridModel_;
    MuseumCellDelegate* cells_;
    QTimer* spinner_;
    int spinnerStep_ = 0;
    QPointer<QMenu> menu_;
};

} // namespace Tavlen
