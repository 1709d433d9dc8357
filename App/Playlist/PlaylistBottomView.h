// The bottom bar of the full playlist window. The view itself paints the running time,
// Skin::textImage(runningTimeText()) at runningTimeOrigin (W − 143, H − 28), and takes no input;
// its controls are made beside it in the window view, each exactly its hit rectangle (the
// bar's painted buttons are frame pieces beneath):
//
//   PlaylistMiniTimeView     miniTimeHitArea
//   six invisible buttons    actionButtons()   previous, play, togglePlayPause, stop, next: send()
//                                              (paired with selectedOutput); eject: openFiles(true)
//   scroll up / down         scrollUpButton() / scrollDownButton()   scroll(by: −4 / +4)
//
// Follows the playlist model's list and selection (the running time) and its steps.
#pragma once

#include "SkinWidgets/SkinViewEnvironment.h"
#include "SkinWidgets/SkinWidget.h"

#include "SkinKit/Layout/PlaylistLayout.h"

#include <QImage>

#include <array>

namespace Tavlen {

class PlaylistMiniTimeView;
class SpriteButton;

class PlaylistBottomView : public SkinWidget {
    Q_OBJECT

public:
    // The controls are made in `parent` (the window view) after this view.
    PlaylistBottomView(const SkinKit::Skin& skin, const SkinViewEnvironment& environment, double scale,
                       QWidget* parent);

    PlaylistMiniTimeView* miniTime() const { return miniTime_; }
    SpriteButton* actionButton(std::size_t i) const { return actions_.at(i); }
    SpriteButton* scrollUpButton() const { return scrollUp_; }
    SpriteButton* scrollDownButton() const { return scrollDown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void skinChanged() override;

private:
    void followText();
    void followSteps();
    static QRectF runningTimeRect(const SkinKit::PlaylistLayout& layout);

    PlayerModel& model_;
    PlaylistMiniTimeView* miniTime_;
    std::array<SpriteButton*, 6> actions_{};
    SpriteButton* scrollUp_;
    SpriteButton* scrollDown_;
    QString shownText_;
    QImage textImage_;
};

} // namespace Tavlen
