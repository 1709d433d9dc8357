// The four title-bar buttons of the main window over its top 14 rows (MainWindowLayout::titleBar);
// the title bar picture itself belongs to the background (full window) or the shade background.
//
//   button    present while          normal sprite                  action
//   options   active                 MAIN_OPTIONS_BUTTON            main menu at skin (6, 12)
//   minimize  active                 MAIN_MINIMIZE_BUTTON           minimize the window
//   shade     active (full window)   MAIN_SHADE_BUTTON              toggle the shade
//             always (shade strip)   MAIN_SHADE_BUTTON_SELECTED     toggle the shade
//                                    while active, else none
//   close     active                 MAIN_CLOSE_BUTTON              close the window
// Pressed sprites are the normal name + "_DEPRESSED" (the strip's shade button:
// MAIN_SHADE_BUTTON_SELECTED_DEPRESSED). A normal sprite shows once its button was pressed (the
// strip's shade button from the start); becoming active again starts those flags afresh.
//
// "Active" is the top-level's isActiveWindow(), followed on QEvent::ActivationChange. Without a
// window (no controller), options, minimize and close draw and highlight but do nothing. Closing
// goes through QWidget::close(), so a close event the window refuses keeps it open. The bar
// itself ignores the pointer, which passes to the window (title drag, right-click menu).
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include "SkinKit/Layout/MainWindowLayout.h"

#include <QPointer>

#include <array>
#include <functional>

namespace Tavlen {

class SpriteButton;
class TitleBarButtonStyle;

class TitleBarView : public SkinWidget {
    Q_OBJECT

public:
    struct Actions {
        // The window's controller: pop up the main menu at a skin point. Empty without one.
        std::function<void(QPointF)> popUpMainMenu;
        // The skinned window to minimize and close; null without a controller.
        QPointer<QWidget> window;
        std::function<void()> toggleShade;
    };

    TitleBarView(const SkinKit::Skin& skin, bool shaded, Actions actions, double scale,
                 QWidget* parent);

    // The button, or null for one this bar does not have.
    SpriteButton* button(SkinKit::MainWindowLayout::TitleButton which) const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool isActive() const;
    void followActivation(bool becameActive);
    void act(SkinKit::MainWindowLayout::TitleButton which);

    bool shaded_;
    Actions actions_;
    std::array<SpriteButton*, 4> buttons_{};
    std::array<TitleBarButtonStyle*, 4> styles_{};
    bool wasActive_ = false;
};

} // namespace Tavlen
