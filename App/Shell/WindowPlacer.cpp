#include "WindowPlacer.h"

#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Tavlen {

WindowPlacer::WindowPlacer(std::function<QList<QWidget*>()> playerWindows, QObject* parent)
    : QObject(parent), playerWindows_(std::move(playerWindows))
{
}

void WindowPlacer::placeOnFirstShow(QWidget& window)
{
    if (window.isVisible())
        return;
    // Installing again only moves the filter to the front.
    window.installEventFilter(this);
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window maps, with its size final: its children, whose
    // show events come first, have sized it.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        watched->removeEventFilter(this);
        place(*static_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacer::place(QWidget& window) const
{
    const QList<QWidget*> players = playerWindows_ ? playerWindows_() : QList<QWidget*>();
    QScreen* screen = !players.isEmpty() && players.first() ? players.first()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QList<QRect> shown;
    for (const QWidget* player : players) {
        if (player && player->isVisible() && !player->isMinimized())
            shown << player->frameGeometry();
    }
    window.move(WindowPlacement::topLeft(window.frameGeometry().size(), screen->availableGeometry(), shown));
}

} // namespace Tavlen
