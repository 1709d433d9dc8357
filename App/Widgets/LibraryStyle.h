// The library window's type and colour scale, relative to the application's font and palette:
// the title, headline and caption sizes, the secondary to quaternary text colours, the favourite
// pink, and the font for texts that need digits of one width (track numbers, durations, counts,
// years). Qt 6.4 has no font features, so where the application font's digits differ in width
// those texts use "DejaVu Sans Mono" at the same size.
//
// Main thread (fonts and palettes of the running application).
#pragma once

#include <QColor>
#include <QFont>

class QPainter;
class QWidget;

namespace Tavlen::LibraryStyle {

QFont title2();
QFont title3();
QFont headline();
QFont caption();
QFont caption2();
// Skins window: the status bars' callout text.
QFont callout();

QColor secondary();
QColor tertiary();
QColor quaternary();
QColor favoritePink();

// `font` itself when its digits share one advance width, else DejaVu Sans Mono at its size.
QFont monospacedDigits(const QFont& font);

// The device pixel ratio of what `painter` draws into. A widget rendered into an image paints
// through a painter whose device() is the widget; the pixels land in the image, at its ratio.
qreal pixelRatio(const QPainter& painter);

// Gives the widget the caption font and the secondary text colour.
void makeSecondaryCaption(QWidget& widget);
// Gives the widget the secondary text colour.
void makeSecondary(QWidget& widget);

} // namespace Tavlen::LibraryStyle
