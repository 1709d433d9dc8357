// Owns one skinned window (main, equalizer or playlist): builds the frameless SkinWindow, fills
// it with the shape view, the root view from the factory, the playlist overlays and the
// title-bar drag strip, and from then on keeps the window's size, outline, mask, cursor regions
// and drag exclusions in step with the player model (skin, scale, the kind's shade flag, always
// on top, the playlist's steps). It relays window events and title-bar drags to the docking
// coordinator, pops up the skin's main menu, and is handed to its root view through the factory.
//
// Model changes set a pending flag and post one queued call, which lays out and sets the level:
// any burst within one turn of the event loop gives one layout. A scale or shade change of a
// visible window that was laid out before goes through the coordinator's resize, so docked
// neighbours follow; the first layout and the layouts of a hidden window do not. After a show, and
// after a layout that changed a visible window's size, the coordinator keeps the window's docked
// group inside the screen; a window without a coordinator is kept on its screen by itself when its
// shade mode changes.
//
// Drops: a drag over the window's own layers (the shape view, the playlist overlays, the drag
// strip), which take no drops themselves, reaches the window, which hands it to the root view when
// the root takes drops; so a file dropped anywhere on the window lands where one dropped on the
// root's own views does. Keys: while the playlist's list input shows, it is the window's focus
// proxy, so the list's keys work however the window became active (a click anywhere on it, the
// keyboard); while shaded the window keeps the focus itself and its hotkeys work.
//
// Main thread only.
#pragma once

#include "Window/SkinWindowKind.h"
#include "Window/TitleBarDragging.h"
#include "PlayerModel/WindowState.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace Support {
class Sleeper;
}

namespace Tavlen {

class DockingDesktop;
class SkinCursorController;
class SkinShapeView;
class SkinWindow;
class TitleBarDragView;
class WindowDockingCoordinator;

class SkinWindowController : public QObject, public TitleBarDragging {
    Q_OBJECT

public:
    // Builds the window's root view; the root is parented to the shape view. The factories of
    // the application put the controller into the views' environment.
    using RootFactory = std::function<QWidget*(SkinWindowController&)>;

    // The playlist window's overlays over its content: the list input and the resize grip,
    // both children of `parent`, with the grip's width-only switch and the scale of both.
    struct PlaylistOverlays {
        QWidget* list = nullptr;
        QWidget* resize = nullptr;
        std::function<void(bool)> setWidthOnly;
        std::function<void(double)> setScale;
    };
    using PlaylistOverlayFactory = std::function<PlaylistOverlays(QWidget* parent)>;

    SkinWindowController(SkinWindowKind kind, WindowState& model, RootFactory rootFactory,
                         DockingDesktop& desktop, Support::Sleeper& sleeper,
                         PlaylistOverlayFactory overlays = {}, QObject* parent = nullptr);
    ~SkinWindowController() override;

    const SkinWindowKind& kind() const { return kind_; }
    SkinWindowMode mode() const { return mode_; }
    // The views' way to minimize (showMinimized) or close (close) the window.
    SkinWindow& window() const { return *window_; }

    void setCoordinator(WindowDockingCoordinator* coordinator);
    WindowDockingCoordinator* coordinator() const;
    bool isPositioned() const { return isPositioned_; }
    void setPositioned() { isPositioned_ = true; }
    // The scale of the last layout; 0 before the first.
    double layoutScale() const { return layoutScale_; }

    // The application's menus, added after the skin's entries of the main menu; one titled like a
    // submenu of the skin's ("Skins", "Playback") joins its items missing there to that submenu.
    void setApplicationMenus(QList<QMenu*> menus);

    // Shows the window, positioning it the first time (below `below` when given, else centred).
    void show(QWidget* below = nullptr);
    void hide();
    // Pops up the skin's main menu at a point in skin pixels from the window's top-left corner.
    void popUpMainMenu(QPointF skinPoint);
    // The main menu opened from the keyboard (Menu key, Shift+F10): at the top-left corner of the
    // view that has the focus, or under the start of the title bar when the window itself has it.
    void popUpMainMenuAtFocus();
    // A fresh main menu of the model's current state (the caller owns it), every item with a
    // mnemonic unique within its menu.
    QMenu* mainMenu();
    void applyLayout();
    void performLayout();

    // The height of the drag strip in pixels, the window's title-bar height for docking.
    double titleBarHeight() const;

    SkinShapeView& shapeView() const { return *shape_; }
    TitleBarDragView& dragView() const { return *dragView_; }
    QWidget* rootView() const { return root_; }
    const PlaylistOverlays& playlistOverlays() const { return overlays_; }
    SkinCursorController& cursorController() const { return *cursorController_; }

    // TitleBarDragging
    void dragBegan() override;
    void dragMoved(QPoint proposedOrigin) override;
    void dragEnded() override;
    void titleBarDoubleClicked() override;

Q_SIGNALS:
    // After every layout.
    void laidOut();
    // When the window closes.
    void closed();

protected:
    // QObject
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool shadeWanted() const;
    double modelScale() const;
    void observe();
    void applyLevel();
    static void joinApplicationMenu(QMenu& own, QMenu& application);
    void constrainToScreen();
    void watchScreen();
    void showPlaylistList(bool shown);
    // A drag event the window got as its own target, handed on to the root view; false when the
    // root takes no drops.
    bool forwardDrag(QEvent* event);

    SkinWindowKind kind_;
    WindowState& model_;
    DockingDesktop& desktop_;
    SkinWindowMode mode_ = SkinWindowMode::normal;
    QPointer<WindowDockingCoordinator> coordinator_;
    bool isPositioned_ = false;
    double layoutScale_ = 0;
    bool hasBeenShown_ = false;
    bool changePending_ = false;
    std::unique_ptr<SkinWindow> window_;
    SkinShapeView* shape_ = nullptr;
    std::unique_ptr<SkinCursorController> cursorController_;
    QWidget* root_ = nullptr;
    PlaylistOverlays overlays_;
    TitleBarDragView* dragView_ = nullptr;
    QList<QPointer<QMenu>> applicationMenus_;
    QMetaObject::Connection screenConnection_;
};

} // namespace Tavlen
