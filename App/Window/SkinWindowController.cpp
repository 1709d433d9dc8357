#include "Window/SkinWindowController.h"

#include "Window/DockingDesktop.h"
#include "Window/MainMenuBuilder.h"
#include "Window/MainWindowCoverage.h"
#include "Window/SkinCursorController.h"
#include "Window/SkinShapeView.h"
#include "Window/SkinWindow.h"
#include "Window/TitleBarDragView.h"
#include "Window/WindowDockingCoordinator.h"

#include "Widgets/MenuMnemonics.h"

#include "SkinKit/Menus/MainMenu.h"
#include "SkinKit/Skin.h"

#include "WindowDocking/Box.h"
#include "WindowDocking/ScreenSelection.h"

#include "Support/CheckedNumbers.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace Tavlen {

namespace {

constexpr int controllerGeometryLimit = 1'000'000;

int controllerPixels(double value)
{
    return Support::roundedInt<int>(value, 0, controllerGeometryLimit).value_or(0);
}

// The outline's mask cut down to the pixels the skin covers; either may be null (no limit).
QImage controllerCovered(const QImage& outline, const QImage& covered)
{
    if (covered.isNull() || outline.isNull() || outline.size() != covered.size())
        return outline.isNull() ? covered : outline;
    QImage both = outline.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&both);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, covered);
    return both;
}

// A drag event of `from` handed on to `target` at the same place on screen; its answer (accepted,
// the drop action) becomes the answer of the original. The target's handler is called directly:
// QApplication (Qt 6.4) delivers every drag move and drop to the widget that took the drag's enter,
// here `from`, so an event sent to `target` through the application would come back to `from`
// without end.
template <typename DragEvent>
void controllerForwardDrag(QWidget& from, QWidget& target, DragEvent& event)
{
    DragEvent onTarget(target.mapFrom(&from, event.position().toPoint()), event.possibleActions(),
                       event.mimeData(), event.buttons(), event.modifiers());
    static_cast<QObject&>(target).event(&onTarget);
    event.setDropAction(onTarget.dropAction());
    event.setAccepted(onTarget.isAccepted());
}

} // namespace

SkinWindowController::SkinWindowController(SkinWindowKind kind, WindowState& model,
                                           RootFactory rootFactory, DockingDesktop& desktop,
                                           Support::Sleeper& sleeper,
                                           PlaylistOverlayFactory overlays, QObject* parent)
    : QObject(parent), kind_(kind), model_(model), desktop_(desktop)
{
    window_ = std::make_unique<SkinWindow>();
    // Named on its own in the window list, and for screen readers also while minimised (Qt reads
    // a minimised window's icon text, not its title, when it has no accessible name).
    window_->setWindowTitle(kind_.windowTitle());
    window_->setAccessibleName(kind_.windowTitle());
    const QSizeF base = kind_.baseSize(SkinWindowMode::normal);
    const double scale = modelScale();
    window_->resize(std::max(1, controllerPixels(base.width() * scale)),
                    std::max(1, controllerPixels(base.height() * scale)));

    shape_ = new SkinShapeView(window_.get());
    shape_->setGeometry(window_->rect());
    cursorController_ = std::make_unique<SkinCursorController>(
        sleeper, [shape = QPointer<SkinShapeView>(shape_)](const QCursor& cursor) {
            if (shape)
                shape->setCursor(cursor);
        });
    shape_->setCursorController(cursorController_.get());
    cursorController_->setHostWindow(window_.get());
    window_->setShapeView(shape_);

    if (rootFactory)
        root_ = rootFactory(*this);
    if (!root_)
        root_ = new QWidget();
    root_->setParent(shape_);
    root_->setGeometry(shape_->rect());
    // Drops on the layers above the root (overlays, drag strip), which take none, reach the window
    // and from there the root.
    window_->setAcceptDrops(root_->acceptDrops());

    if (kind_.windowKind() == WindowDocking::WindowKind::playlist && overlays) {
        overlays_ = overlays(shape_);
        if (overlays_.list)
            overlays_.list->setParent(shape_);
        if (overlays_.resize)
            overlays_.resize->setParent(shape_);
    }
    dragView_ = new TitleBarDragView(shape_);
    dragView_->setDelegate(this);
    dragView_->raise();

    window_->installEventFilter(this);
    watchScreen();

    connect(window_.get(), &SkinWindow::leftMouseDown, this, [this] {
        desktop_.raiseClicked(*window_);
        if (coordinator_)
            coordinator_->raiseGroup(*this);
    });
    connect(window_.get(), &SkinWindow::hotkeyPressed, this,
            [this](SkinKit::WinampHotkey hotkey) { model_.perform(hotkey); });
    connect(window_.get(), &SkinWindow::menuKeyPressed, this, &SkinWindowController::popUpMainMenuAtFocus);
    if (kind_.windowKind() == WindowDocking::WindowKind::main) {
        window_->setTakesRightPresses(true);
        connect(window_.get(), &SkinWindow::rightMouseDown, this, [this](const QPoint& globalPosition) {
            QMenu* menu = mainMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(globalPosition);
        });
    }

    applyLayout();
    applyLevel();
    observe();
}

SkinWindowController::~SkinWindowController()
{
    // The window's filter holds this controller; it goes first, and the window takes no more
    // right presses.
    window_->removeEventFilter(this);
    window_->setTakesRightPresses(false);
    shape_->setCursorController(nullptr);
}

void SkinWindowController::setCoordinator(WindowDockingCoordinator* coordinator)
{
    coordinator_ = coordinator;
}

WindowDockingCoordinator* SkinWindowController::coordinator() const
{
    return coordinator_;
}

void SkinWindowController::setApplicationMenus(QList<QMenu*> menus)
{
    applicationMenus_.clear();
    for (QMenu* menu : menus)
        applicationMenus_.append(menu);
}

// MARK: Showing

void SkinWindowController::show(QWidget* below)
{
    const bool reshow = window_->isVisible() && hasBeenShown_;
    // Shown below a window near a screen's edge, it may reach past that edge: asked first, so the
    // check knows where the window was put.
    if (!reshow && coordinator_)
        coordinator_->keepOnScreen(kind_.windowKind());
    if (!reshow) {
        if (below && coordinator_) {
            window_->move(coordinator_->showPosition(*this, *below));
            isPositioned_ = true;
            coordinator_->layoutDidChange();
        } else if (below) {
            if (!isPositioned_) {
                const QRect frame = below->frameGeometry();
                window_->move(frame.left(), frame.top() + frame.height());
                isPositioned_ = true;
            }
        } else if (!isPositioned_) {
            const QList<QRect> screens = desktop_.screens();
            const QRect area = screens.isEmpty() ? QRect(-100000, -100000, 200000, 200000)
                                                 : screens.first();
            const QSize size = window_->frameGeometry().size();
            // Rounded down to whole pixels.
            const auto centred = [](int start, int extent, int own) {
                const long long twice = 2LL * start + extent - own;
                return int(twice >= 0 ? twice / 2 : -((-twice + 1) / 2));
            };
            window_->move(centred(area.x(), area.width(), size.width()),
                          centred(area.y(), area.height(), size.height()));
            isPositioned_ = true;
            if (coordinator_)
                coordinator_->layoutDidChange();
        }
    }
    if (!hasBeenShown_) {
        hasBeenShown_ = true;
        applyLayout();
    }
    if (window_->isMinimized())
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    if (coordinator_)
        coordinator_->attachChildWindows(*this);
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (coordinator_)
        coordinator_->attachChildWindows(*this);
}

void SkinWindowController::hide()
{
    if (coordinator_)
        coordinator_->detach(kind_.windowKind());
    window_->hide();
}

// MARK: Main menu

QMenu* SkinWindowController::mainMenu()
{
    const SkinKit::MainMenuState state = model_.mainMenuState();
    QPointer<SkinWindowController> self(this);
    QMenu* menu = MainMenuBuilder::menu(
        SkinKit::MainMenu::entries(state), [self](SkinKit::MainMenuCommand command) {
            if (self)
                self->model_.perform(command);
        });
    // The skin's menu has its own "Skins" and "Playback": an application menu of the same title
    // adds its other items to that submenu instead of standing in the menu a second time.
    QHash<QString, QMenu*> submenus;
    for (QAction* action : menu->actions()) {
        if (action->menu())
            submenus.insert(MenuMnemonics::stripped(action->menu()->title()), action->menu());
    }
    bool separated = false;
    for (const QPointer<QMenu>& applicationMenu : std::as_const(applicationMenus_)) {
        if (!applicationMenu)
            continue;
        if (QMenu* own = submenus.value(MenuMnemonics::stripped(applicationMenu->title()))) {
            joinApplicationMenu(*own, *applicationMenu);
            continue;
        }
        if (!separated) {
            menu->addSeparator();
            separated = true;
        }
        menu->addMenu(applicationMenu);
    }
    // The application's items come with their letters; the skin's take the free ones.
    MenuMnemonics::assign(*menu);
    return menu;
}

void SkinWindowController::joinApplicationMenu(QMenu& own, QMenu& application)
{
    // The application menu brings its items up to date when it is about to show.
    connect(&own, &QMenu::aboutToShow, &application, &QMenu::aboutToShow);
    QSet<QString> titles;
    for (const QAction* action : own.actions()) {
        if (!action->isSeparator())
            titles.insert(MenuMnemonics::stripped(action->text()));
    }
    // Separators are kept between the items that join, never two in a row or at the end.
    bool separate = true;
    for (QAction* action : application.actions()) {
        if (action->isSeparator()) {
            separate = true;
            continue;
        }
        if (titles.contains(MenuMnemonics::stripped(action->text())))
            continue;
        if (separate) {
            own.addSeparator();
            separate = false;
        }
        own.addAction(action);
    }
}

void SkinWindowController::popUpMainMenu(QPointF skinPoint)
{
    const double scale = modelScale();
    QMenu* menu = mainMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointF local(skinPoint.x() * scale, skinPoint.y() * scale);
    menu->popup(shape_->mapToGlobal(local).toPoint());
}

void SkinWindowController::popUpMainMenuAtFocus()
{
    QWidget* focus = window_->focusWidget();
    if (focus && focus != window_.get() && focus->isVisible()) {
        QMenu* menu = mainMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(focus->mapToGlobal(QPoint(0, 0)));
        return;
    }
    // Under the title bar's left end, where the main window's options button opens the menu.
    popUpMainMenu(QPointF(6, std::min(kind_.baseSize(mode_).height(), kind_.titleStripHeight())));
}

// MARK: Layout

bool SkinWindowController::shadeWanted() const
{
    return model_.isShaded(kind_.windowKind());
}

double SkinWindowController::modelScale() const
{
    return model_.scale();
}

void SkinWindowController::applyLayout()
{
    const SkinWindowMode wanted = shadeWanted() ? SkinWindowMode::shade : SkinWindowMode::normal;
    if (coordinator_ && window_->isVisible() && layoutScale_ != 0
        && (modelScale() != layoutScale_ || wanted != mode_)) {
        coordinator_->resize(*this, [this] { performLayout(); });
        return;
    }
    performLayout();
}

void SkinWindowController::performLayout()
{
    if (kind_.windowKind() == WindowDocking::WindowKind::playlist)
        kind_ = SkinWindowKind::playlist(model_.playlistSteps());
    const SkinWindowMode oldMode = mode_;
    const QSize oldSize = window_->size();
    mode_ = shadeWanted() ? SkinWindowMode::shade : SkinWindowMode::normal;
    const double s = modelScale();
    layoutScale_ = s;
    const QSizeF base = kind_.baseSize(mode_);
    const int width = std::max(1, controllerPixels(base.width() * s));
    const int height = std::max(1, controllerPixels(base.height() * s));

    // Qt keeps the top-left corner: the window grows or shrinks downwards and to the right.
    window_->setFixedSize(width, height);
    shape_->setGeometry(0, 0, width, height);
    root_->setGeometry(shape_->rect());

    const SkinKit::Skin* skin = model_.skin();
    const std::optional<QList<SkinKit::SkinRegion::Polygon>> polygons =
        kind_.polygons(skin ? &skin->region() : nullptr, mode_);
    QImage mask = polygons ? SkinKit::SkinRegion::maskImage(*polygons, base, s) : QImage();
    if (skin && kind_.windowKind() == WindowDocking::WindowKind::main && mode_ == SkinWindowMode::normal)
        mask = controllerCovered(mask, MainWindowCoverage::mask(*skin, s));
    std::optional<QPainterPath> path;
    if (polygons)
        path = SkinKit::SkinRegion::path(*polygons, s);
    shape_->apply(std::move(path), mask);

    if (const std::optional<SkinKit::PlaylistLayout::Steps> steps = kind_.playlistSteps()) {
        const QSizeF full = SkinKit::PlaylistLayout(*steps).size();
        const double wp = full.width();
        const double hp = full.height();
        const bool shade = mode_ == SkinWindowMode::shade;
        const auto scaled = [s](QRectF r) {
            return QRect(controllerPixels(r.x() * s), controllerPixels(r.y() * s),
                         controllerPixels(r.width() * s), controllerPixels(r.height() * s));
        };
        if (overlays_.list) {
            overlays_.list->setGeometry(scaled({12, 23, wp - 12 - 20, (hp - 20) - 38 - 6}));
            showPlaylistList(!shade);
        }
        if (overlays_.resize) {
            overlays_.resize->setGeometry(scaled(shade ? QRectF(wp - 29, 3, 9, 9)
                                                       : QRectF(wp - 20, hp - 20, 20, 20)));
            overlays_.resize->show();
        }
        if (overlays_.setWidthOnly)
            overlays_.setWidthOnly(shade);
        if (overlays_.setScale)
            overlays_.setScale(s);
    }

    const double strip = s * std::min(base.height(), kind_.titleStripHeight());
    dragView_->setGeometry(0, 0, width, controllerPixels(strip));
    QList<QRectF> exclusions;
    for (const QRectF& rect : kind_.dragExclusions(mode_))
        exclusions.append(QRectF(rect.x() * s, rect.y() * s, rect.width() * s, rect.height() * s));
    dragView_->setExcludedRects(std::move(exclusions));
    dragView_->raise();

    cursorController_->apply(skin ? skin->cursors() : SkinKit::SkinCursors::empty(),
                             kind_.cursorWindow(mode_), s);

    // A visible window that grew may reach past its screen's edge. A docked window's whole group
    // comes back inside, on the coordinator's next turn, once the neighbours have followed; moving
    // this window alone would tear it from them. A window without a coordinator keeps itself on
    // its screen when its mode changes.
    if (window_->isVisible() && coordinator_ && window_->size() != oldSize)
        coordinator_->keepOnScreen(kind_.windowKind());
    else if (window_->isVisible() && !coordinator_ && mode_ != oldMode)
        constrainToScreen();
    Q_EMIT laidOut();
}

void SkinWindowController::constrainToScreen()
{
    const QRect frame = window_->frameGeometry();
    const WindowDocking::Box own{double(frame.x()), double(frame.y()), double(frame.width()),
                                 double(frame.height())};
    std::vector<WindowDocking::Box> screens;
    bool overlaps = false;
    for (const QRect& screen : desktop_.screens()) {
        screens.push_back({double(screen.x()), double(screen.y()), double(screen.width()),
                           double(screen.height())});
        overlaps = overlaps || screen.intersects(frame);
    }
    if (!overlaps)
        return;
    const WindowDocking::Box screen = WindowDocking::ScreenSelection::bounds(own, screens, own);
    double x = own.x;
    double y = own.y;
    // Where the frame is larger than the screen, its top-left edges win.
    if (x + own.width > screen.right())
        x = screen.right() - own.width;
    if (x < screen.left())
        x = screen.left();
    if (y + own.height > screen.bottom())
        y = screen.bottom() - own.height;
    if (y < screen.top())
        y = screen.top();
    if (x != own.x || y != own.y)
        window_->move(int(x), int(y));
}

void SkinWindowController::showPlaylistList(bool shown)
{
    // The list's keys work whichever way the window became active: a click anywhere on the
    // window, or the keyboard, gives the focus to the list. The proxy goes before the list hides,
    // so the focus the list had falls back to the window and its hotkeys, never to a hidden view.
    if (!shown)
        window_->setFocusProxy(nullptr);
    overlays_.list->setVisible(shown);
    if (shown && window_->focusProxy() != overlays_.list)
        window_->setFocusProxy(overlays_.list);
}

double SkinWindowController::titleBarHeight() const
{
    return dragView_->height();
}

// MARK: Observation and level

void SkinWindowController::observe()
{
    connect(&model_, &WindowState::changed, this, [this] {
        if (changePending_)
            return;
        changePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                changePending_ = false;
                applyLayout();
                applyLevel();
            },
            Qt::QueuedConnection);
    });
}

void SkinWindowController::applyLevel()
{
    const bool wanted = model_.isAlwaysOnTop();
    if (window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == wanted)
        return;
    // Changing the flags re-creates the native window and hides it.
    const QPoint position = window_->pos();
    const bool visible = window_->isVisible();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, wanted);
    if (visible) {
        window_->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window_->show();
        window_->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    window_->move(position);
    watchScreen();
}

void SkinWindowController::watchScreen()
{
    disconnect(screenConnection_);
    if (QWindow* handle = window_->windowHandle())
        screenConnection_ = connect(handle, &QWindow::screenChanged, this, [this] { applyLayout(); });
}

// MARK: Window events

bool SkinWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        if (window_->isActiveWindow()) {
            if (coordinator_)
                coordinator_->raiseGroup(*this);
        } else {
            model_.dismissPlaylistMenu();
        }
        break;
    case QEvent::WindowStateChange: {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMinimized = change->oldState().testFlag(Qt::WindowMinimized);
        const bool isMinimized = window_->isMinimized();
        if (coordinator_ && !wasMinimized && isMinimized)
            coordinator_->skinnedWindowWillMinimize();
        else if (coordinator_ && wasMinimized && !isMinimized)
            coordinator_->skinnedWindowDidDeminimize();
        break;
    }
    case QEvent::Close:
        if (coordinator_)
            coordinator_->detach(kind_.windowKind());
        Q_EMIT closed();
        break;
    case QEvent::WinIdChange:
        watchScreen();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        if (forwardDrag(event))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool SkinWindowController::forwardDrag(QEvent* event)
{
    if (!root_->acceptDrops())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
        controllerForwardDrag(*window_, *root_, static_cast<QDragEnterEvent&>(*event));
        return true;
    case QEvent::DragMove:
        controllerForwardDrag(*window_, *root_, static_cast<QDragMoveEvent&>(*event));
        return true;
    case QEvent::Drop:
        controllerForwardDrag(*window_, *root_, static_cast<QDropEvent&>(*event));
        return true;
    case QEvent::DragLeave: {
        QDragLeaveEvent leave;
        static_cast<QObject*>(root_)->event(&leave);
        return true;
    }
    default:
        return false;
    }
}

// MARK: TitleBarDragging

void SkinWindowController::dragBegan()
{
    model_.dismissPlaylistMenu();
    if (coordinator_)
        coordinator_->dragBegan(*this);
}

void SkinWindowController::dragMoved(QPoint proposedOrigin)
{
    if (coordinator_)
        coordinator_->drag(*this, proposedOrigin);
    else
        window_->move(proposedOrigin);
}

void SkinWindowController::dragEnded()
{
    if (coordinator_)
        coordinator_->dragEnded(*this);
}

void SkinWindowController::titleBarDoubleClicked()
{
    model_.toggleShade(kind_.windowKind());
}

} // namespace Tavlen
