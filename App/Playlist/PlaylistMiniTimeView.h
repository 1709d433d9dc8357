// The playlist window's five-cell time display on miniTimeHitArea (W − 84, H − 15, 31, 6): the
// characters of MiniTime::characters(mainWindowStatus(at: date)) drawn with Skin::miniTimeImage
// at miniTimeOrigin, with cells 1–4 blank when the time mode is remaining and the duration is not
// above 0. While paused a fresh BlinkingView shows and hides them every second (the blank cells in
// the hidden phase). An invisible SpriteButton over the whole area calls toggleTimeMode().
//
// The date comes from a RemoteClock anchored at the model's remoteClockAnchor while a remote
// output plays (its ticks re-evaluate the status); without an anchor each observed change
// re-evaluates it at the wall clock's now. While hidden the clock has no anchor (no wake-ups).
#pragma once

#include "SkinWidgets/RemoteClock.h"
#include "SkinWidgets/SkinWidget.h"
#include "SkinWidgets/SkinViewEnvironment.h"

#include "SkinKit/Display/MainWindowStatus.h"

#include <QImage>
#include <QStringList>

namespace Tavlen {

class BlinkingView;
class SpriteButton;

class PlaylistMiniTimeView : public SkinWidget {
    Q_OBJECT

public:
    PlaylistMiniTimeView(const SkinKit::Skin& skin, const SkinViewEnvironment& environment, double scale,
                         QWidget* parent);

    // The five characters shown now (before the blink).
    const QStringList& characters() const { return characters_; }
    BlinkingView* blink() const { return blink_; }
    SpriteButton* hitArea() const { return hitArea_; }
    RemoteClock& remoteClock() { return remoteClock_; }

    // The cells for a status: MiniTime::characters with the playlist's blanking rule.
    static QStringList charactersFor(const SkinKit::MainWindowStatus& status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void skinChanged() override;

private:
    void followAnchor();
    void refresh();
    void showStatus(const SkinKit::MainWindowStatus& status);

    PlayerModel& model_;
    Support::Sleeper& sleeper_;
    PlayerModel::WallClock wallClock_;
    RemoteClock remoteClock_;
    RemoteClock::Date date_{};
    BlinkingView* blink_ = nullptr;
    SpriteButton* hitArea_;
    QStringList characters_;
    QImage charactersImage_;
    QImage blankImage_;
};

} // namespace Tavlen
