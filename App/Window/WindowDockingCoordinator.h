// The one object that knows all three skinned windows at once. It turns their windows into the
// pure docking model of module WindowDocking, asks that model what to do and applies the answers:
// the layout at launch (stored record, else the legacy autosaved frames, else a centred column),
// saving, recovery after screen changes, the position of a window being shown (and the room its
// group makes for it), title-bar drags, raising the group, the emulated child-window relation
// around minimizing, the reflow of docked neighbours when a window changes size, and keeping a
// group that a show or a change of size pushed past a screen's edge inside that screen.
//
// Geometry: Qt's global coordinates grow downwards, like the docking model's desktop space; a
// frame becomes a desktop box by translation, (x, y − primary top), with the primary top the top
// of the primary screen (0 without screens). Every conversion back to Qt's integer geometry goes
// through Support::roundedInt, clamped to ±1,000,000; a NaN moves nothing.
//
// Child windows are emulated: nothing follows the main window unless this coordinator moves it,
// so the attached set only decides stacking (an attached child stays in front of main). Qt has
// no application window order, so the coordinator keeps its own front-to-back list of kinds; it
// applies it around the clicked or activated window, never by raising the group above the
// application's other windows.
//
// Main thread only. Saves go through WindowLayoutStore; nothing is saved during a drag.
#pragma once

#include "PlayerModel/WindowState.h"

#include "WindowDocking/Box.h"
#include "WindowDocking/DockedWindow.h"
#include "WindowDocking/DragLimits.h"
#include "WindowDocking/DragSession.h"
#include "WindowDocking/Offset.h"
#include "WindowDocking/WindowKind.h"
#include "WindowDocking/WindowKindMap.h"
#include "WindowDocking/WindowKindSet.h"
#include "WindowDocking/WindowLayoutStore.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace Support {
class Defaults;
}

namespace Tavlen {

class DockingDesktop;
class SkinWindowController;

class WindowDockingCoordinator : public QObject {
    Q_OBJECT

public:
    // `defaults` holds the legacy autosaved frames ("NSWindow Frame MainWindow", …).
    WindowDockingCoordinator(WindowState& model, WindowDocking::WindowLayoutStore store,
                             DockingDesktop& desktop, Support::Defaults& defaults,
                             QObject* parent = nullptr);
    ~WindowDockingCoordinator() override;

    // The stand-in for the primary screen when there is none.
    static WindowDocking::Box noScreenBox() { return {-100000, -100000, 200000, 200000}; }

    // Sets the controller's coordinator and keeps it under its kind, replacing an earlier one.
    void registerController(SkinWindowController& controller);

    // Installs the screen observer (once), then places the registered windows: the stored
    // layout, else the legacy frames, else the default column. Saves nothing.
    void restoreOrDefaultLayout();
    // Shifts the visible windows back onto a screen, or resets the layout when the group does
    // not fit; saves only when something moved.
    void ensureOnScreen();
    // Saves the top-left of every positioned window, hidden ones included.
    void layoutDidChange();

    // Where to show a window below `below`: its saved place when that is still good and still
    // with the group, else its place in the group directly under `below`, the windows docked
    // below that place moved down to make room (LayoutRules::showPosition). Moves those windows
    // and answers the shown window's top-left, Qt's global coordinates.
    QPoint showPosition(SkinWindowController& controller, QWidget& below);

    // Title-bar drags. `origin` is the proposed frame origin (Qt's global coordinates).
    void dragBegan(SkinWindowController& controller);
    void drag(SkinWindowController& controller, QPoint origin);
    void dragEnded(SkinWindowController& controller);

    // Orders the rest of the visible group directly around the controller's window, which a
    // click or an activation has just brought forward; the controller's window itself stays.
    void raiseGroup(SkinWindowController& controller);
    void attachChildWindows(SkinWindowController& controller);
    // The kind's window leaves the child relation (closing or hiding it); where the main window
    // stands now is remembered with the place it leaves.
    void detach(WindowDocking::WindowKind kind);
    void skinnedWindowWillMinimize();
    void skinnedWindowDidDeminimize();

    // Runs `layout` (which resizes the controller's window keeping its top-left corner) and
    // moves the docked windows below it and right of it so that touching edges still touch;
    // then saves.
    void resize(SkinWindowController& controller, const std::function<void()>& layout);

    // The window of `kind` is being shown or has changed size (double size, shade, a playlist
    // resize). On the next turn of the event loop its docked group is moved as one inside the
    // screen's available area (LayoutRules::keepInside), and the layout is saved when anything
    // moved. The group is taken where this coordinator put it (a show position, a reflow) since
    // the call, not where a window manager then left it. Waiting one turn lets the windows shown or resized together (launch, a reopen, double
    // size, which lays out all three) settle first, so the group is checked once, whole; calls
    // within one turn give one check.
    void keepOnScreen(WindowDocking::WindowKind kind);

    // Read by tests and the benchmark.
    WindowDocking::WindowKindSet attachedKinds() const { return attached_; }
    const QList<WindowDocking::WindowKind>& frontToBack() const { return frontToBack_; }
    bool hasDragSession() const { return session_.has_value(); }
    SkinWindowController* controller(WindowDocking::WindowKind kind) const;

private:
    double primaryTop() const;
    std::vector<WindowDocking::Box> screenBoxes() const;
    WindowDocking::Box primaryBox(const std::vector<WindowDocking::Box>& screens) const;
    WindowDocking::Box box(const QWidget& window) const;
    std::vector<WindowDocking::DockedWindow> dockedWindows() const;
    WindowDocking::DragLimits dragLimits() const;

    void move(WindowDocking::WindowKind kind, WindowDocking::Offset topLeft);
    void place(WindowDocking::WindowKind kind, WindowDocking::Offset topLeft);
    void stack(const std::vector<WindowDocking::WindowKind>& order);
    void placeAtLaunch();
    bool seedFromLegacyFrames();
    void rememberMainPlace(WindowDocking::WindowKind kind);
    void scheduleEnsureOnScreen();
    void keepChangedOnScreen();
    void rememberAsked(WindowDocking::WindowKind kind, QPoint topLeft);
    std::vector<WindowDocking::DockedWindow> askedWindows() const;
    void moveInList(WindowDocking::WindowKind kind, qsizetype index);

    WindowState& model_;
    WindowDocking::WindowLayoutStore store_;
    DockingDesktop& desktop_;
    Support::Defaults& defaults_;
    WindowDocking::WindowKindMap<QPointer<SkinWindowController>> controllers_;
    bool observingScreens_ = false;
    bool ensurePending_ = false;
    // The kinds shown or resized since the last keepChangedOnScreen().
    WindowDocking::WindowKindSet changedKinds_;
    // Where this coordinator asked windows to go while a check is pending. The check reads these
    // rather than the frames: a window manager may put a window asked past the screen's edge
    // elsewhere (openbox pulls it back until a strip shows), which would tear the group apart.
    WindowDocking::WindowKindMap<QPoint> asked_;
    // For each hidden window with a place: where the main window stood when that place was
    // remembered (hidden, closed or restored at launch). A group that has moved since does not
    // take the window back at that place unless it still docks there.
    WindowDocking::WindowKindMap<WindowDocking::Offset> mainAtRemembered_;
    std::optional<WindowDocking::DragSession> session_;
    QPoint dragStartOrigin_;
    WindowDocking::WindowKindSet attached_;
    QList<WindowDocking::WindowKind> frontToBack_;
};

} // namespace Tavlen
