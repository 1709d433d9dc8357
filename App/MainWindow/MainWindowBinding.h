// Binds the main window's root view to the player model: builds the PlayerView with actions that
// call the model (and the environment's shell actions), and keeps the view's values in step with
// the model's change signals and the player's. It lives as a child of the PlayerView it builds.
//
// Time display: the status layer and the position slider are evaluated at a date. A RemoteClock
// anchored at the model's remoteClockAnchor gives that date while a remote output (or a streamed
// This Mac) plays: its ticks re-evaluate both, and model changes in between re-evaluate them at the
// last tick's date. Without an anchor every observed change re-evaluates them at the wall clock's
// now. While the root view is hidden the clock's anchor is none (no wake-ups); showing it restores
// the anchor.
//
// Each model or player signal updates only the values it affects; the views repaint their own
// rectangles (a burst within one turn gives one paint).
//
// Main thread only.
#pragma once

#include "SkinWidgets/RemoteClock.h"
#include "SkinWidgets/SkinViewEnvironment.h"

#include "SkinKit/Display/MainWindowStatus.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <optional>

namespace Tavlen {

class MainWindowView;
class PlayerView;

class MainWindowBinding final : public QObject {
    Q_OBJECT

public:
    // The main window's root view over the environment's model, with its binding as a child.
    static PlayerView* makePlayerView(SkinViewEnvironment environment, QWidget* parent = nullptr);

    RemoteClock& remoteClock() { return remoteClock_; }
    // The date the time display was last evaluated at.
    RemoteClock::Date statusDate() const { return statusDate_; }

protected:
    // QObject
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MainWindowBinding(SkinViewEnvironment environment);
    void attach(PlayerView* view);
    void observe();

    MainWindowView* face() const;
    MainWindowView* makeFace(const SkinKit::Skin& skin, double scale, QWidget* parent);
    std::optional<double> positionFocus() const;
    std::array<bool, 4> toggles() const;
    SkinKit::MainWindowStatus statusNow() const;

    void followAnchor();
    void refreshStatus();
    void refreshToggles();
    void positionChange(double fraction);

    SkinViewEnvironment environment_;
    PlayerModel& model_;
    QPointer<PlayerView> view_;
    // The same view as a plain object, for the event filter: events still arrive while ~QWidget
    // runs, when the view is no longer a PlayerView and the QPointer must not downcast it.
    const QObject* viewObject_ = nullptr;
    RemoteClock remoteClock_;
    RemoteClock::Date statusDate_{};
};

} // namespace Tavlen
