// The equalizer's title strip, 275 x 14, on both faces:
//
//                 active                          inactive
//   full window   EQ_TITLE_BAR_SELECTED           EQ_TITLE_BAR
//   shade strip   EQ_SHADE_BACKGROUND_SELECTED    EQ_SHADE_BACKGROUND
//
// Only while the window is active, two title buttons (TitleBarButtonStyle, nothing drawn before
// the first press) sharing one TitleBarButtonGroup:
//   shade  EQLayout::shadeButton  no normal sprite; pressed EQ_MAXIMIZE_BUTTON_ACTIVE (full) or
//                                 EQ_MINIMIZE_BUTTON_ACTIVE (strip); toggles the window's shade
//   close  EQLayout::closeButton  EQ_CLOSE_BUTTON / _ACTIVE (full), EQ_SHADE_CLOSE_BUTTON /
//                                 _ACTIVE (strip); closes the controller's window through
//                                 QWidget::close, so its close path and close hook run (nothing
//                                 without a controller)
// Every change of the active state clears the group's flag. The strip's background ignores the
// pointer, which passes to the window (title drag, right-click menu).
#pragma once

#include "SkinWidgets/SkinWidget.h"
#include "SkinWidgets/TitleBarButtonGroup.h"

#include <QPointer>

#include <functional>

namespace Tavlen {

class SpriteButton;

class EQTitleBarView : public SkinWidget {
    Q_OBJECT

public:
    // `window`: the skinned window to close; null without a controller.
    EQTitleBarView(const SkinKit::Skin& skin, bool shaded, std::function<void()> toggleShade,
                   QPointer<QWidget> window, double scale, QWidget* parent);

    SpriteButton* shadeButton() const { return shadeButton_; }
    SpriteButton* closeButton() const { return closeButton_; }
    TitleBarButtonGroup& group() { return group_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool isActive() const;
    void followActivation();

    bool shaded_;
    TitleBarButtonGroup group_;
    SpriteButton* shadeButton_;
    SpriteButton* closeButton_;
    bool wasActive_ = false;
};

} // namespace Tavlen
