/*
 * Keeps the skinned windows in one docked arrangement: it registers each controller by its docking
 * kind, places windows at launch, moves docked groups together during title-bar drags and resizes,
 * keeps windows on screen after shows, resizes and screen changes, and orders them front to back
 * with attached equalizer and playlist in front of main. Geometry is handed to WindowDocking with
 * y measured from the primary screen's top: box() subtracts primaryTop() and move() adds it back.
 * Every move passes through coordinatorPixel, records its position while a keep-on-screen pass is
 * pending, and layoutDidChange saves the top-left of each positioned window.
 */
#include "Window/WindowDockingCoordinator.h"

#include "Window/DockingDesktop.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"

#include "WindowDocking/DesktopSpace.h"
#include "WindowDocking/LayoutRules.h"
#include "WindowDocking/WindowGraph.h"
#include "WindowDocking/WindowStacking.h"

#include "Support/CheckedNumbers.h"
#include "Support/Defaults.h"

#include <QSet>
#include <QWidget>

#include <cmath>

namespace Tavlen {

using WindowDocking::Box;
using WindowDocking::DockedWindow;
using WindowDocking::Offset;
using WindowDocking::WindowKind;

namespace {

constexpr int coordinatorGeometryLimit = 1'000'000;

std::optional<int> coordinatorPixel(double value)
{
    // Callers treat none, a value outside ±coordinatorGeometryLimit, as leaving the window where
    // it is.
    return Support::roundedInt<int>(value, -coordinatorGeometryLimit, coordinatorGeometryLimit);
}

bool coordinatorIsShowing(const QWidget& window)
{
    // Only showing windows take part in docking, drags, recovery and raising; a minimized one
    // counts as absent.
    return window.isVisible() && !window.isMinimized();
}

// The skinned windows are frameless, so a window's frame is its own rectangle. Qt works the
// frame out from the window manager's frame window, which reads 1 × 1 for a moment while
// openbox builds it around a window just shown.
QRect coordinatorFrame(const QWidget& window)
{
    return window.geometry();
}

QString coordinatorLegacyFrameKey(WindowKind kind)
{
    switch (kind) {
    case WindowKind::main:
        return QStringLiteral("NSWindow Frame MainWindow");
    case WindowKind::equalizer:
        return QStringLiteral("NSWindow Frame EqualizerWindow");
    case WindowKind::playlist:
        return QStringLiteral("NSWindow Frame PlaylistWindow");
    }
    return {};
}

// The first four space-separated pieces as finite numbers, or none. Only the space separates
// (runs count as one); "nan", "inf" and values beyond double range are no numbers here.
std::optional<QRectF> coordinatorLegacyFrame(const QString& text)
{
    // For example "10 20  275 116 x" gives pieces 10, 20, 275, 116, x and the rect (10, 20, 275 ×
    // 116), ignoring x; "10 20 275" gives none.
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 4)
        return std::nullopt;
    double numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = pieces[i].toDouble(&ok);
        if (!ok || !std::isfinite(numbers[i]))
            return std::nullopt;
    }
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace

WindowDockingCoordinator::WindowDockingCoordinator(WindowState& model,
                                                   WindowDocking::WindowLayoutStore store,
                                                   DockingDesktop& desktop,
                                                   Support::Defaults& defaults, QObject* parent)
    : QObject(parent),
      model_(model),
      store_(std::move(store)),
      desktop_(desktop),
      defaults_(defaults)
{
}

WindowDockingCoordinator::~WindowDockingCoordinator() = default;

SkinWindowController* WindowDockingCoordinator::controller(WindowKind kind) const
{
    // Entries are QPointers, so a destroyed controller reads as null, the same as one never
    // registered.
    const QPointer<SkinWindowController>* entry = controllers_.find(kind);
    return entry ? entry->data() : nullptr;
}

void WindowDockingCoordinator::registerController(SkinWindowController& controller)
{
    // Registering again for a kind replaces the earlier controller and drops its attachment; the
    // kind joins the back of the front-to-back list only the first time.
    controller.setCoordinator(this);
    const WindowKind kind = controller.kind().windowKind();
    controllers_.insert(kind, &controller);
    attached_.remove(kind);
    if (!frontToBack_.contains(kind))
        frontToBack_.append(kind);
}

// MARK: Geometry

double WindowDockingCoordinator::primaryTop() const
{
    const std::optional<QRect> primary = desktop_.primaryGeometry();
    // Without a primary screen the offset is 0, so docking y equals global y.
    return primary ? primary->top() : 0.0;
}

std::vector<Box> WindowDockingCoordinator::screenBoxes() const
{
    const double top = primaryTop();
    std::vector<Box> boxes;
    for (const QRect& screen : desktop_.screens())
        boxes.push_back({double(screen.x()), screen.y() - top, double(screen.width()),
                         double(screen.height())});
    return boxes;
}

Box WindowDockingCoordinator::primaryBox(const std::vector<Box>& screens) const
{
    // The first listed screen serves as the primary box; noScreenBox() stands in when there are no
    // screens.
    return screens.empty() ? noScreenBox() : screens.front();
}

Box WindowDockingCoordinator::box(const QWidget& window) const
{
    const QRect frame = coordinatorFrame(window);
    return {double(frame.x()), frame.y() - primaryTop(), double(frame.width()),
            double(frame.height())};
}

std::vector<DockedWindow> WindowDockingCoordinator::dockedWindows() const
{
    std::vector<DockedWindow> windows;
    for (const WindowKind kind : WindowDocking::allWindowKinds) {
        const SkinWindowController* entry = controller(kind);
        if (entry && coordinatorIsShowing(entry->window()))
            windows.push_back({kind, box(entry->window())});
    }
    return windows;
}

WindowDocking::DragLimits WindowDockingCoordinator::dragLimits() const
{
    std::vector<Box> screens = screenBoxes();
    const Box primary = primaryBox(screens);
    WindowDocking::WindowKindMap<double> heights;
    for (const WindowKind kind : WindowDocking::allWindowKinds) {
        // Heights come from every registered controller, showing or not.
        if (const SkinWindowController* entry = controller(kind))
            heights.insert(kind, entry->titleBarHeight());
    }
    return WindowDocking::DragLimits(std::move(screens), primary, heights);
}

void WindowDockingCoordinator::move(WindowKind kind, Offset topLeft)
{
    SkinWindowController* entry = controller(kind);
    if (!entry)
        return;
    const std::optional<int> x = coordinatorPixel(topLeft.x);
    // Docking y back to global: with primaryTop 100, a topLeft.y of 0 moves the window to y 100.
    const std::optional<int> y = coordinatorPixel(topLeft.y + primaryTop());
    if (!x || !y)
        return;
    entry->window().move(*x, *y);
    rememberAsked(kind, {*x, *y});
}

void WindowDockingCoordinator::place(WindowKind kind, Offset topLeft)
{
    SkinWindowController* entry = controller(kind);
    if (!entry)
        return;
    move(kind, topLeft);
    // Marking the window positioned makes layoutDidChange save it and showPosition treat its place
    // as remembered.
    entry->setPositioned();
}

void WindowDockingCoordinator::stack(const std::vector<WindowKind>& order)
{
    WindowDocking::WindowKindMap<QSizeF> sizes;
    for (const WindowKind kind : order) {
        if (const SkinWindowController* entry = controller(kind))
            sizes.insert(kind, QSizeF(coordinatorFrame(entry->window()).size()));
    }
    const std::vector<Box> screens = screenBoxes();
    const auto offsets =
        WindowDocking::LayoutRules::stackedAndCentered(sizes, order, primaryBox(screens));
    offsets.forEach([this](WindowKind kind, const Offset& offset) { place(kind, offset); });
}

// MARK: Restore, save, recovery

void WindowDockingCoordinator::restoreOrDefaultLayout()
{
    // The screen-change connection is made once, however often this runs; bursts of changes
    // collapse through scheduleEnsureOnScreen.
    if (!observingScreens_) {
        observingScreens_ = true;
        connect(&desktop_, &DockingDesktop::changed, this,
                &WindowDockingCoordinator::scheduleEnsureOnScreen);
    }
    placeAtLaunch();
    // The places come as one picture, the main window's among them.
    for (const WindowKind kind : {WindowKind::equalizer, WindowKind::playlist})
        rememberMainPlace(kind);
}

void WindowDockingCoordinator::placeAtLaunch()
{
    // Preference: the saved layout, then legacy frames, then main, the open equalizer and the open
    // playlist stacked and centred. Kinds in the saved layout without a controller are skipped;
    // windows without an entry stay unpositioned.
    if (const std::optional<WindowDocking::WindowLayout> layout = store_.load()) {
        layout->windows.forEach([this](WindowKind kind, const WindowDocking::WindowLayout::Entry& entry) {
            if (controller(kind))
                place(kind, {entry.left, entry.top});
        });
        return;
    }
    if (seedFromLegacyFrames())
        return;
    std::vector<WindowKind> order{WindowKind::main};
    if (model_.isEQWindowOpen())
        order.push_back(WindowKind::equalizer);
    if (model_.isPlaylistWindowOpen())
        order.push_back(WindowKind::playlist);
    stack(order);
}

void WindowDockingCoordinator::rememberMainPlace(WindowKind kind)
{
    const SkinWindowController* main = controller(WindowKind::main);
    // Main has no place of its own to remember, and without a positioned main any older entry for
    // the kind is dropped.
    if (kind == WindowKind::main || !main || !main->isPositioned()) {
        mainAtRemembered_.remove(kind);
        return;
    }
    const Box frame = box(main->window());
    mainAtRemembered_.insert(kind, {frame.x, frame.y});
}

bool WindowDockingCoordinator::seedFromLegacyFrames()
{
    bool placed = false;
    const std::optional<QRect> primary = desktop_.primaryGeometry();
    // The legacy frames were written in the old platform's upward space, whose origin was the
    // primary screen's bottom-left corner.
    const WindowDocking::DesktopSpace legacySpace{primary ? double(primary->height()) : 0.0};
    for (const WindowKind kind : WindowDocking::allWindowKinds) {
        if (!controller(kind))
            continue;
        const QString key = coordinatorLegacyFrameKey(kind);
        const Support::DefaultsRead<QString> text = defaults_.stringValue(key);
        if (!text.isFound())
            continue;
        // The key is removed once read, even when its text does not parse, so each legacy frame is
        // used at most once.
        defaults_.remove(key);
        const std::optional<QRectF> frame = coordinatorLegacyFrame(*text.value());
        if (!frame)
            continue;
        const Box legacy = legacySpace.box(*frame);
        place(kind, {legacy.x, legacy.y});
        placed = true;
    }
    // One placed window is enough to skip stacking, even for kinds that had no legacy frame.
    return placed;
}

void WindowDockingCoordinator::layoutDidChange()
{
    WindowDocking::WindowKindMap<WindowDocking::WindowLayout::Entry> entries;
    for (const WindowKind kind : WindowDocking::allWindowKinds) {
        const SkinWindowController* entry = controller(kind);
        // Unpositioned windows are left out of the saved layout; positioned hidden ones are saved
        // with their current geometry.
        if (!entry || !entry->isPositioned())
            continue;
        const Box frame = box(entry->window());
        entries.insert(kind, {frame.x, frame.y});
    }
    store_.save(WindowDocking::WindowLayout(entries));
}

void WindowDockingCoordinator::scheduleEnsureOnScreen()
{
    // Any number of screen changes within one turn of the event loop gives one ensureOnScreen.
    if (ensurePending_)
        return;
    ensurePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            ensurePending_ = false;
            ensureOnScreen();
        },
        Qt::QueuedConnection);
}

void WindowDockingCoordinator::ensureOnScreen()
{
    const std::vector<DockedWindow> docked = dockedWindows();
    const std::vector<Box> screens = screenBoxes();
    const std::optional<WindowDocking::LayoutRules::Recovery> recovery =
        WindowDocking::LayoutRules::recovery(docked, screens, primaryBox(screens));
    if (!recovery)
        return;
    // A shift moves every showing window by the same offset, keeping their arrangement and saving
    // it.
    if (recovery->kind == WindowDocking::LayoutRules::Recovery::Kind::shift) {
        for (const DockedWindow& window : docked)
            move(window.kind, {window.box.x + recovery->offset.x, window.box.y + recovery->offset.y});
        layoutDidChange();
        return;
    }
    // Otherwise the playlist goes back to zero steps and is laid out at once, and the showing
    // windows are stacked and centred anew in allWindowKinds order.
    model_.choosePlaylistSteps(SkinKit::PlaylistLayout::Steps::zero());
    if (SkinWindowController* playlist = controller(WindowKind::playlist))
        playlist->applyLayout();
    std::vector<WindowKind> order;
    for (const DockedWindow& window : docked)
        order.push_back(window.kind);
    stack(order);
    layoutDidChange();
}

// MARK: Show position and drags

QPoint WindowDockingCoordinator::showPosition(SkinWindowController& controller, QWidget& below)
{
    const WindowKind kind = controller.kind().windowKind();
    const Box own = box(controller.window());
    std::optional<WindowDocking::LayoutRules::RememberedPlace> saved;
    // A remembered place exists only for a positioned window, paired with where main stood when
    // this kind was last noted.
    if (controller.isPositioned())
        saved = WindowDocking::LayoutRules::RememberedPlace{{own.x, own.y}, mainAtRemembered_.value(kind)};
    std::vector<DockedWindow> others = dockedWindows();
    std::erase_if(others, [kind](const DockedWindow& window) { return window.kind == kind; });
    const std::vector<Box> screens = screenBoxes();
    const WindowDocking::LayoutRules::ShowPlacement placement = WindowDocking::LayoutRules::showPosition(
        kind, QSizeF(own.width, own.height), saved, box(below), others, controller.titleBarHeight(), screens,
        primaryBox(screens));
    // Placing this window may push other showing windows aside; those moves happen before the
    // window itself is shown.
    placement.moved.forEach([this](WindowKind other, const Offset& topLeft) { move(other, topLeft); });
    const std::optional<int> x = coordinatorPixel(placement.position.x);
    const std::optional<int> y = coordinatorPixel(placement.position.y + primaryTop());
    // When the computed place is out of range the window keeps its current position.
    if (!x || !y)
        return controller.window().pos();
    rememberAsked(kind, {*x, *y});
    return {*x, *y};
}

void WindowDockingCoordinator::dragBegan(SkinWindowController& controller)
{
    dragStartOrigin_ = controller.window().pos();
    const std::vector<DockedWindow> docked = dockedWindows();
    // The session takes a snapshot of the showing windows at the press; later moves are measured
    // from the dragged window's origin then.
    session_.emplace(controller.kind().windowKind(), docked);
}

void WindowDockingCoordinator::drag(SkinWindowController& controller, QPoint origin)
{
    // Without a session (no dragBegan) the window follows the proposed origin alone, with no
    // docking or limits.
    if (!session_) {
        controller.window().move(origin);
        return;
    }
    // Example: a press at origin (100, 50) and a proposed origin (130, 45) give a delta of (30,
    // −5).
    const Offset mouseDelta{double(origin.x() - dragStartOrigin_.x()),
                            double(origin.y() - dragStartOrigin_.y())};
    const auto positions = session_->positions(mouseDelta, dragLimits());
    positions.forEach([this](WindowKind kind, const Offset& topLeft) { move(kind, topLeft); });
}

void WindowDockingCoordinator::dragEnded(SkinWindowController&)
{
    if (session_) {
        WindowDocking::WindowKindSet moving;
        for (const DockedWindow& window : session_->moving())
            moving.insert(window.kind);
        std::vector<DockedWindow> windows = dockedWindows();
        // Only windows that moved with the session and still show are checked, and dragRecovery
        // shifts them together by one offset.
        std::erase_if(windows, [&](const DockedWindow& window) { return !moving.contains(window.kind); });
        const WindowDocking::DragLimits limits = dragLimits();
        const std::optional<Offset> offset = WindowDocking::LayoutRules::dragRecovery(
            windows, limits.titleBarHeights, limits.screens, limits.primary);
        if (offset) {
            for (const DockedWindow& window : windows)
                move(window.kind, {window.box.x + offset->x, window.box.y + offset->y});
        }
    }
    session_.reset();
    // The layout is saved after every release, with or without a session.
    layoutDidChange();
}

// MARK: Raising and the child relation

void WindowDockingCoordinator::moveInList(WindowKind kind, qsizetype index)
{
    // The index counts in the list before removal. Example: [main, eq, pl] with pl moved to 0
    // gives [pl, main, eq]; main moved to 2 gives [eq, main, pl], just before pl.
    const qsizetype from = frontToBack_.indexOf(kind);
    if (from < 0)
        return;
    frontToBack_.removeAt(from);
    if (from < index)
        --index;
    frontToBack_.insert(std::clamp<qsizetype>(index, 0, frontToBack_.size()), kind);
}

void WindowDockingCoordinator::raiseGroup(SkinWindowController& controller)
{
    // A hidden or minimized window raises nothing and leaves the list as it is.
    if (!coordinatorIsShowing(controller.window()))
        return;
    const WindowKind key = controller.kind().windowKind();
    QSet<WindowKind> group;
    for (const WindowKind kind : WindowDocking::allWindowKinds) {
        const SkinWindowController* entry = this->controller(kind);
        if (entry && coordinatorIsShowing(entry->window()))
            group.insert(kind);
    }
    // The clicked or activated window has come to the front.
    moveInList(key, 0);
    QList<WindowKind> order;
    for (const WindowKind kind : std::as_const(frontToBack_)) {
        if (group.contains(kind))
            order.append(kind);
    }
    const std::function<std::optional<WindowKind>(WindowKind)> parent =
        [this](WindowKind kind) -> std::optional<WindowKind> {
        // Attached children have main as their parent for WindowStacking; every other window is a
        // root.
        if (kind != WindowKind::main && attached_.contains(kind))
            return WindowKind::main;
        return std::nullopt;
    };
    const auto placements = WindowDocking::WindowStacking::raise(group, key, order, parent);
    for (const auto& placement : placements)
        moveInList(placement.window, frontToBack_.indexOf(placement.below) + 1);
    // Attached children stand in front of main, in their order.
    if (group.contains(WindowKind::main)) {
        // Example: [main, eq, pl] with both attached becomes [eq, main, pl], then [eq, pl, main];
        // the children keep their order.
        const qsizetype mainIndex = frontToBack_.indexOf(WindowKind::main);
        QList<WindowKind> behind;
        for (qsizetype i = mainIndex + 1; i < frontToBack_.size(); ++i) {
            if (attached_.contains(frontToBack_[i]) && group.contains(frontToBack_[i]))
                behind.append(frontToBack_[i]);
        }
        for (const WindowKind child : behind)
            moveInList(child, frontToBack_.indexOf(WindowKind::main));
    }
    // The key window stands where the click or activation put it; the rest of the group is
    // ordered around it, each window directly next to its neighbour in the list. Nothing is
    // raised, so a window the click opened (a pop-up, a dialog, another window) stays in front.
    QList<QWidget*> stacked;
    for (const WindowKind kind : std::as_const(frontToBack_)) {
        if (!group.contains(kind))
            continue;
        if (SkinWindowController* entry = this->controller(kind))
            stacked.append(&entry->window());
    }
    const qsizetype keyAt = stacked.indexOf(&controller.window());
    if (keyAt < 0)
        return;
    // The desktop stacks neighbour against neighbour, outward from the key window in both
    // directions.
    for (qsizetype i = keyAt - 1; i >= 0; --i)
        desktop_.stack(*stacked[i], *stacked[i + 1], DockingDesktop::Place::above);
    for (qsizetype i = keyAt + 1; i < stacked.size(); ++i)
        desktop_.stack(*stacked[i], *stacked[i - 1], DockingDesktop::Place::below);
}

void WindowDockingCoordinator::attachChildWindows(SkinWindowController& controller)
{
    SkinWindowController* main = this->controller(WindowKind::main);
    if (!main)
        return;
    // Only the pair of the given controller and main is considered; both must be showing, and an
    // existing attachment is left alone.
    for (const WindowKind kind : {WindowKind::equalizer, WindowKind::playlist}) {
        SkinWindowController* child = this->controller(kind);
        if (!child)
            continue;
        SkinWindowController* partner = nullptr;
        if (child == &controller)
            partner = main;
        else if (main == &controller)
            partner = child;
        else
            continue;
        if (!coordinatorIsShowing(partner->window()) || !coordinatorIsShowing(main->window()))
            continue;
        if (attached_.contains(kind))
            continue;
        attached_.insert(kind);
        // Ordered above its parent.
        const qsizetype childIndex = frontToBack_.indexOf(kind);
        const qsizetype mainIndex = frontToBack_.indexOf(WindowKind::main);
        // A child behind main moves to just in front of it; one already in front keeps its place.
        if (childIndex > mainIndex)
            moveInList(kind, mainIndex);
    }
}

void WindowDockingCoordinator::detach(WindowKind kind)
{
    // Main's place is noted before the attachment drops, so the next show can relate this window's
    // saved place to it.
    rememberMainPlace(kind);
    if (kind == WindowKind::main)
        attached_ = {};
    else
        attached_.remove(kind);
}

void WindowDockingCoordinator::skinnedWindowWillMinimize()
{
    // Minimizing any skinned window drops every attachment; deminimizing re-attaches each showing
    // pair.
    attached_ = {};
}

void WindowDockingCoordinator::skinnedWindowDidDeminimize()
{
    for (const WindowKind kind : WindowDocking::allWindowKinds) {
        if (SkinWindowController* entry = controller(kind))
            attachChildWindows(*entry);
    }
}

// MARK: Resize

void WindowDockingCoordinator::resize(SkinWindowController&, const std::function<void()>& layout)
{
    // Only windows showing before the layout are considered: their graph is built from the old
    // boxes, the layout runs, and each one's change in width and height decides how the others
    // shift.
    const std::vector<DockedWindow> before = dockedWindows();
    const auto graph = WindowDocking::WindowGraph::generate(before);
    layout();
    WindowDocking::WindowKindMap<WindowDocking::WindowGraph::SizeChange> sizeDiff;
    for (const DockedWindow& window : before) {
        if (const SkinWindowController* entry = controller(window.kind)) {
            const QRect frame = coordinatorFrame(entry->window());
            sizeDiff.insert(window.kind, {frame.width() - window.box.width,
                                          frame.height() - window.box.height});
        }
    }
    const auto offsets = WindowDocking::WindowGraph::positionDiff(graph, sizeDiff);
    for (const DockedWindow& window : before) {
        const Offset* offset = offsets.find(window.kind);
        // Windows with a zero offset are not moved.
        if (offset && *offset != Offset::zero())
            move(window.kind, {window.box.x + offset->x, window.box.y + offset->y});
    }
    layoutDidChange();
}

// MARK: Keeping shown and resized windows on screen

void WindowDockingCoordinator::keepOnScreen(WindowKind kind)
{
    // The first kind queues the single pass; kinds added before it runs only join the set.
    const bool pending = !changedKinds_.isEmpty();
    changedKinds_.insert(kind);
    if (pending)
        return;
    QMetaObject::invokeMethod(this, &WindowDockingCoordinator::keepChangedOnScreen, Qt::QueuedConnection);
}

void WindowDockingCoordinator::rememberAsked(WindowKind kind, QPoint topLeft)
{
    // Moves are recorded only while a pass is pending; askedWindows then uses those positions in
    // place of the windows' geometry.
    if (!changedKinds_.isEmpty())
        asked_.insert(kind, topLeft);
}

std::vector<DockedWindow> WindowDockingCoordinator::askedWindows() const
{
    std::vector<DockedWindow> windows = dockedWindows();
    for (DockedWindow& window : windows) {
        if (const QPoint* topLeft = asked_.find(window.kind)) {
            window.box.x = topLeft->x();
            // Asked positions are global, so y is turned into docking space here.
            window.box.y = topLeft->y() - primaryTop();
        }
    }
    return windows;
}

void WindowDockingCoordinator::keepChangedOnScreen()
{
    const WindowDocking::WindowKindSet changed = changedKinds_;
    bool moved = false;
    for (const WindowKind kind : WindowDocking::allWindowKinds) {
        // Kinds are handled in allWindowKinds order, each keeping its docked group inside the
        // screens.
        if (!changed.contains(kind))
            continue;
        // Read afresh: moving one group may have moved the window of a later kind.
        const std::vector<DockedWindow> docked = askedWindows();
        const std::vector<Box> screens = screenBoxes();
        const auto positions =
            WindowDocking::LayoutRules::keepInside(docked, kind, screens, primaryBox(screens));
        positions.forEach([this](WindowKind member, const Offset& topLeft) { move(member, topLeft); });
        moved = moved || !positions.isEmpty();
    }
    // Clearing both ends the pending pass, so rememberAsked stops recording; the layout is saved
    // only if something moved.
    changedKinds_ = {};
    asked_ = {};
    if (moved)
        layoutDidChange();
}

} // namespace Tavlen
