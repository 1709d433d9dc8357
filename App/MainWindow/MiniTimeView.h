// The mini time of the main window's shade strip: the five characters of MiniTime::characters
// (sign, minutes, seconds) over five blank cells in the skin's bitmap font, blinking while paused
// (the blank cells show in the hidden phase). The whole 30 x 6 rectangle
// (MainShadeLayout::miniTimeHitArea) takes a left click, released inside, that calls
// toggleTimeMode; without a TEXT sheet nothing is drawn but the click still works.
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include "SkinKit/Display/MainWindowStatus.h"

#include <QImage>
#include <QStringList>

#include <functional>

namespace Support {
class Sleeper;
}

namespace Tavlen {

class BlinkingView;

class MiniTimeView : public SkinWidget {
    Q_OBJECT

public:
    MiniTimeView(const SkinKit::Skin& skin, const SkinKit::MainWindowStatus& status,
                 Support::Sleeper& sleeper, std::function<void()> toggleTimeMode, double scale,
                 QWidget* parent);

    const SkinKit::MainWindowStatus& status() const { return status_; }
    void setStatus(const SkinKit::MainWindowStatus& status);
    BlinkingView* blink() const { return blink_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void skinChanged() override;

private:
    void followBlink();

    SkinKit::MainWindowStatus status_;
    Support::Sleeper& sleeper_;
    std::function<void()> toggleTimeMode_;
    BlinkingView* blink_ = nullptr;
    bool pressed_ = false;
    QImage blankImage_;
    QStringList shownCharacters_;
    QImage charactersImage_;
};

} // namespace Tavlen
