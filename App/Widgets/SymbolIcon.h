// The symbols the library window draws, by their symbol names ("music.mic", "square.stack"): the
// desktop theme's icon where the freedesktop naming has one that fits, else a small SVG of our
// own bundled under ":/symbols/<name>.svg". Every widget or action that shows a symbol carries
// its name in the property "symbol", so tests and accessibility read the name, not pixels.
//
// Main thread (QIcon).
#pragma once

#include <QIcon>
#include <QString>

class QAction;
class QColor;
class QPixmap;
class QWidget;

namespace Tavlen::SymbolIcon {

// "questionmark.square.dashed": what an unknown name shows.
QString fallbackName();
// Whether the name has a symbol of its own.
bool isKnown(const QString& name);
// The name itself when known, else the fallback (logging one warning per unknown name).
QString resolvedName(const QString& name);
// The freedesktop theme name of a symbol; empty for symbols that are bundled only.
QString themeName(const QString& name);
// The icon of a symbol: the theme's, falling back to the bundled SVG.
QIcon icon(const QString& name);

// Sets the icon and the "symbol" property (the resolved name).
void apply(QAction& action, const QString& name);
// Sets the "symbol" property of a widget that draws the symbol itself.
void tag(QWidget& widget, const QString& name);

// Skins window: the bundled form of a symbol, `side` pixels square, every painted pixel in
// `color` (SourceIn), for badges tinted orange or red whatever the theme.
QPixmap tinted(const QString& name, const QColor& color, int side);

} // namespace Tavlen::SymbolIcon
