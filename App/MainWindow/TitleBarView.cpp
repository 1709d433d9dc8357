/*
 * Places the main window's four title-bar sprite buttons and keeps them in step with window
 * activation. The constructor makes one SpriteButton for each TitleButton and gives it a
 * TitleBarButtonStyle; raw pointers to both go into arrays indexed by the enumerator. An
 * activation event and showEvent both compute whether the window has just become active and call
 * followActivation. That call clears the clicked flags on that edge, sets the strip shade sprite's
 * name, and hides every button except the strip's shade button while the window is inactive.
 * Clicks go to act, which runs only the actions that are set.
 */
#include "TitleBarView.h"

#include "SkinWidgets/SpriteButton.h"
#include "SkinWidgets/TitleBarButtonStyle.h"

#include <QEvent>

namespace Tavlen {

namespace {

using Layout = SkinKit::MainWindowLayout;

QString titleButtonName(Layout::TitleButton button)
{
    // close leaves the switch and reaches the return after it, so the function returns a name on
    // every path.
    switch (button) {
    case Layout::TitleButton::options:
        return QStringLiteral("MAIN_OPTIONS_BUTTON");
    case Layout::TitleButton::minimize:
        return QStringLiteral("MAIN_MINIMIZE_BUTTON");
    case Layout::TitleButton::shade:
        return QStringLiteral("MAIN_SHADE_BUTTON");
    case Layout::TitleButton::close:
        break;
    }
    return QStringLiteral("MAIN_CLOSE_BUTTON");
}

// The strip's shade sprite name; the pressed sprite appends "_DEPRESSED" to it.
const QString shadeStripButtonName = QStringLiteral("MAIN_SHADE_BUTTON_SELECTED");

} // namespace

TitleBarView::TitleBarView(const SkinKit::Skin& skin, bool shaded, Actions actions, double scale,
                           QWidget* parent)
    : SkinWidget(skin, Layout::titleBar, scale, parent), shaded_(shaded),
      actions_(std::move(actions))
{
    for (const Layout::TitleButton which : Support::allCases<Layout::TitleButton>) {
        const auto index = std::size_t(which);
        std::unique_ptr<TitleBarButtonStyle> style;
        // The strip's shade style starts with no normal sprite name; followActivation gives it one
        // only while the window is active.
        if (shaded_ && which == Layout::TitleButton::shade)
            style = std::make_unique<TitleBarButtonStyle>(std::nullopt,
                                                          shadeStripButtonName + "_DEPRESSED",
                                                          true, nullptr);
        else if (!shaded_ || which != Layout::TitleButton::shade)
            style = std::make_unique<TitleBarButtonStyle>(titleButtonName(which),
                                                          titleButtonName(which) + "_DEPRESSED",
                                                          false, nullptr);
        // The raw style pointer is taken before the unique_ptr moves into the button, which is why
        // it must be read here.
        styles_[index] = style.get();
        auto* button = new SpriteButton(skin, Layout::rect(which), scale, std::move(style), this);
        // which is captured by value, so each button calls act with its own case.
        connect(button, &QAbstractButton::clicked, this, [this, which] { act(which); });
        buttons_[index] = button;
    }
    // Seeding wasActive_ from the current state means a bar built inside an active window is not
    // treated as newly active; followActivation(false) sets visibility without clearing any flags.
    wasActive_ = isActive();
    followActivation(false);
}

SpriteButton* TitleBarView::button(Layout::TitleButton which) const
{
    return buttons_[std::size_t(which)];
}

bool TitleBarView::isActive() const
{
    return window() && window()->isActiveWindow();
}

bool TitleBarView::event(QEvent* event)
{
    if (isActivationEvent(event)) {
        const bool active = isActive();
        // Only an inactive → active edge clears flags. Repeated activation events while the window
        // stays active pass false.
        followActivation(active && !wasActive_);
        wasActive_ = active;
    }
    return SkinWidget::event(event);
}

void TitleBarView::showEvent(QShowEvent* event)
{
    // This is the same edge test as in event(), made against the state last recorded, which may be
    // stale by the time the bar is shown.
    const bool active = isActive();
    followActivation(active && !wasActive_);
    wasActive_ = active;
    SkinWidget::showEvent(event);
}

void TitleBarView::followActivation(bool becameActive)
{
    const bool active = isActive();
    for (const Layout::TitleButton which : Support::allCases<Layout::TitleButton>) {
        const auto index = std::size_t(which);
        // Example: shaded and inactive: options, minimize and close are hidden, and shade stays
        // visible with no normal sprite. When active, all four show and shade uses
        // MAIN_SHADE_BUTTON_SELECTED.
        const bool stripShade = shaded_ && which == Layout::TitleButton::shade;
        if (becameActive && !stripShade)
            styles_[index]->clearClicked();
        if (stripShade)
            styles_[index]->setName(active ? std::optional<QString>(shadeStripButtonName)
                                           : std::nullopt);
        buttons_[index]->setVisible(active || stripShade);
        // Every button is repainted even when its visibility is unchanged, so a renamed sprite
        // appears.
        buttons_[index]->update();
    }
}

void TitleBarView::act(Layout::TitleButton which)
{
    // Each action is checked first: the callbacks may be empty, and window is a QPointer that
    // reads null once that widget is gone.
    switch (which) {
    case Layout::TitleButton::options:
        if (actions_.popUpMainMenu)
            actions_.popUpMainMenu(QPointF(6, 12));
        return;
    case Layout::TitleButton::minimize:
        if (actions_.window)
            actions_.window->showMinimized();
        return;
    case Layout::TitleButton::shade:
        if (actions_.toggleShade)
            actions_.toggleShade();
        return;
    case Layout::TitleButton::close:
        if (actions_.window)
            actions_.window->close();
        return;
    }
}

} // namespace Tavlen
