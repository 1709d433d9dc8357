/*
 * Places each ordinary window once, on its first show, and fits it again twice after that.
 * placeOnFirstShow() puts this object on the widget as an event filter, and the first Show event
 * calls place(). place() picks a screen, fits the size with WindowFit and moves the window to
 * WindowPlacement::topLeft. It then records the native window in framing_ together with the size
 * the window wanted. The first real Expose, and WindowFraming's first framed signal, each call
 * reframe() with that size.
 */
#include "WindowPlacer.h"

#include "WindowPlacement.h"
#include "Widgets/WindowFit.h"
#include "Widgets/WindowFraming.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace Tavlen {

WindowPlacer::WindowPlacer(std::function<QList<QWidget*>()> playerWindows, QObject* parent)
    : QObject(parent), playerWindows_(std::move(playerWindows))
{
}

void WindowPlacer::placeOnFirstShow(QWidget& window)
{
    // A window that is already visible gets no first Show event, so no filter is installed and it
    // keeps its place.
    if (window.isVisible())
        return;
    // Installing again only moves the filter to the front.
    window.installEventFilter(this);
    WindowFraming::of(window);
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window maps, with its size final: its children, whose
    // show events come first, have sized it.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // The filter comes off at the first Show, so the window is placed only once; later shows,
        // after a close and reopen, leave it where it is.
        watched->removeEventFilter(this);
        place(*static_cast<QWidget*>(watched));
    } else if (event->type() == QEvent::Expose && framing_.contains(watched)
               && static_cast<QWindow*>(watched)->isExposed()) {
        watched->removeEventFilter(this);
        // take() drops the entry, so framing_ only holds windows still waiting for their first
        // exposure.
        const Framing framing = framing_.take(watched);
        if (framing.window)
            reframe(*framing.window, framing.wanted);
    }
    // No event is ever consumed here.
    return QObject::eventFilter(watched, event);
}

void WindowPlacer::place(QWidget& window)
{
    // Without a provider there are no player windows: the primary screen is used and the window is
    // centred.
    const QList<QWidget*> players = playerWindows_ ? playerWindows_() : QList<QWidget*>();
    const QScreen* on = !players.isEmpty() && players.first() ? players.first()->screen() : nullptr;
    if (!on)
        on = QGuiApplication::primaryScreen();
    if (!on)
        return;
    const QRect area = WindowFit::area(*on);
    // Recorded before the fit shrinks the window, so the later reframes can grow it back to this
    // size.
    const QSize wanted = window.size();
    resize(window, WindowFit::size(window, wanted, *on));
    QList<QRect> shown;
    for (const QWidget* player : players) {
        if (player && player->isVisible() && !player->isMinimized())
            shown << player->frameGeometry();
    }
    // The frame's size, not the client size, is what has to fit on the area and stay clear of the
    // players.
    window.move(WindowPlacement::topLeft(window.frameGeometry().size(), area, shown));
    if (QWindow* handle = window.windowHandle()) {
        framing_.insert(handle, {&window, wanted});
        handle->installEventFilter(this);
        // The entry is removed when the native window is destroyed, so a stale key cannot match a
        // new object later.
        connect(handle, &QObject::destroyed, this, [this, handle] { framing_.remove(handle); });
    }
    // Once framed, whenever that is: fitted again with the frame then known, this one time.
    WindowFraming& framing = WindowFraming::of(window);
    // The connection is shared with its own slot, so the slot can disconnect itself the first time
    // it runs.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(&framing, &WindowFraming::framed, this, [once, target = QPointer<QWidget>(&window), wanted] {
        QObject::disconnect(*once);
        if (target)
            reframe(*target, wanted);
    });
}

void WindowPlacer::reframe(QWidget& window, QSize wanted)
{
    // This is the screen the window is on now, which may differ from the one it was placed on.
    const QScreen* on = window.screen();
    if (!on)
        return;
    resize(window, WindowFit::size(window, wanted, *on));
    WindowFit::keepOn(window, window.size(), *on);
}

void WindowPlacer::resize(QWidget& window, QSize size)
{
    if (size == window.size())
        return;
    // Where the minimum equals the maximum, a plain resize would be clamped back, so both are set
    // together; the welcome window's 520 × 560 takes this path.
    if (window.minimumSize() == window.maximumSize()) {
        window.setFixedSize(size);
        return;
    }
    // A content that cannot shrink that far scrolls (WindowContentScroll).
    const QSize least = window.minimumSize().boundedTo(size);
    if (least != window.minimumSize())
        window.setMinimumSize(least);
    window.resize(size);
}

} // namespace Tavlen
