/*
 * Turns each pointer or keyboard request into one xdotool command line and runs it as a child
 * process. Each run waits at most 10 s for xdotool to finish, and its exit status is never read.
 * Every pointer action first moves to the screen point, then presses, so the point needs no
 * earlier move.
 */
#include "XInput.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace TavlenEndToEnd {

bool XInput::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// Blocks the caller until xdotool exits or 10 s pass; a missing or failing xdotool is not
// reported.
void XInput::run(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(10000);
}

void XInput::click(QPoint screen)
{
    run({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()), QStringLiteral("click"),
         QStringLiteral("1")});
}

void XInput::rightClick(QPoint screen)
{
    run({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()), QStringLiteral("click"),
         QStringLiteral("3")});
}

void XInput::doubleClick(QPoint screen)
{
    // Two left clicks with 80 ms between them, given as one click command with a repeat count.
    run({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()), QStringLiteral("click"),
         QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
         QStringLiteral("1")});
}

void XInput::drag(QPoint from, QPoint to)
{
    QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
    // Eight moves with the button held: from (0,0) to (80,40), step 1 lands on (10,5) and step 8
    // exactly on `to`.
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = from + (to - from) * step / steps;
        arguments << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y());
    }
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    run(arguments);
}

void XInput::focus(std::uint32_t window)
{
    // --sync makes xdotool wait until the window really has the focus before it exits.
    run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

void XInput::key(const QString& combination)
{
    run({QStringLiteral("key"), combination});
}

void XInput::type(const QString& text)
{
    // A 5 ms delay between keys.
    run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
}

} // namespace TavlenEndToEnd
