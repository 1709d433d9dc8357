// Widths that keep a dialog readable under a window manager: the title bar shows the whole title,
// and a path in a message stands whole on one line.
//
// Title: a window manager draws the title in its own face, often bold, beside the window's icon
// and buttons, and cuts it short when the window is narrower. QMessageBox (Qt 6.4) leaves 50 px
// beside the title for all that, so openbox showed "Clear th…folder?" over a 213 px box.
// fitTitle() keeps the dialog at least titleWidth() wide, measured each time it shows, so a title
// set after the call counts too; but never wider than the widest box the screen allows (a message
// box as wide as Qt makes one at most, another dialog the screen's available width). A title too
// wide for that (the delete question quoting a long playlist name) is cut in its middle, from the
// title its owner set each time (a box shown again on a wider screen shows more of it), and never
// to fewer than some twenty characters, also where the screen reports no width at all.
//
// Paths: word wrap breaks a path after any "/" (Qt's line breaking), so a box's informative text
// showed a path broken after its first folder. keepOnOneLine() widens the informative label so a
// line of the text (up to the end of the path) fits on one line of it; pathWithin() first cuts a
// path in the middle when even a box as wide as the screen allows would not hold it.
//
// Main thread.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QFont;
class QMessageBox;
class QWidget;

namespace Tavlen::DialogFit {

// Room a title bar takes besides the title: the window's icon, its buttons and their padding.
inline constexpr int titleBarRoom = 120;

// The width of a window whose title bar shows `title` whole: the title in the bold form of `font`
// and titleBarRoom.
int titleWidth(const QString& title, const QFont& font);

// The width of the available area of the screen `widget` is on, as the platform reports it (1024
// px when the widget has no screen).
int availableWidth(const QWidget& widget);
using ScreenWidth = std::function<int(const QWidget&)>;

// Keeps `dialog` at least titleWidth() of its title and font wide whenever it shows, up to the
// widest box its screen allows (of the width `screenWidth` gives for the dialog), cutting the
// title in its middle where even that is too narrow. A message box is widened through its button
// row, which spans the box: it sizes itself when it shows.
void fitTitle(QDialog& dialog, ScreenWidth screenWidth = availableWidth);

// The widest line of text a message box on the screen of `box` (or of its parent) holds: Qt 6.4
// makes a message box at most as wide as the screen, less 480 px on a screen wider than 1024 px,
// and never wider than 1000 px; the box's icon column and margins take the rest.
int widestLine(const QWidget& box);

// `path` as it can stand after `before` and before `after` on one line of `width` pixels in
// `font`: whole when it fits, else cut in the middle ("/home/…/Music").
QString pathWithin(const QString& before, const QString& path, const QString& after, const QFont& font, int width);

// Widens the informative label of `box` (set before the call) so that `line`, a line of its text,
// fits on one line of it.
void keepOnOneLine(QMessageBox& box, const QString& line);

} // namespace Tavlen::DialogFit
