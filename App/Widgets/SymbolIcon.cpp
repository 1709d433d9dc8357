/*
 * Maps symbol names to icons through a static table that gives each known name either a
 * freedesktop theme name or an empty string; an unknown name resolves to the fallback symbol and
 * is logged once. icon() registers the bundled resources on its first call, then builds a theme
 * icon that falls back to the bundled SVG, and caches it by resolved name. apply() and tag() store
 * the resolved name, never the asked-for one, in the "symbol" property. tinted() always paints the
 * bundled SVG in one colour.
 */
#include "SymbolIcon.h"

#include "System/AppLog.h"

#include <QAction>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QWidget>

// The bundled symbols live in a static library: their resource initialiser is pulled in by
// name, at global scope as Q_INIT_RESOURCE requires.
static void initBrowserSymbols()
{
    // Reached only through the one-time initialiser in icon(), so the resources are registered
    // once, on first use.
    Q_INIT_RESOURCE(Symbols);
}

namespace Tavlen::SymbolIcon {

namespace {

// Symbol name -> freedesktop icon name ("" where only our own SVG fits).
const QHash<QString, QString>& symbolIconThemeNames()
{
    // A function-local static, built once on first call. A name is known exactly when it is a key
    // here, even when its value is empty.
    static const QHash<QString, QString> names{
        {QStringLiteral("music.mic"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("square.stack"), QStringLiteral("media-optical")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("network-wireless")},
        {QStringLiteral("lock.fill"), QStringLiteral("emblem-readonly")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("play.circle"), QStringLiteral("media-playback-start")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("plus.square"), QStringLiteral("list-add")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-open")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("document-open-recent")},
        {QStringLiteral("shuffle"), QStringLiteral("media-playlist-shuffle")},
        // The symbols the library window adds, first for its search results.
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("music.note.list"), QString()},
        {QStringLiteral("heart"), QString()},
        {QStringLiteral("heart.fill"), QString()},
        {QStringLiteral("hifispeaker"), QString()},
        {QStringLiteral("hifispeaker.2"), QString()},
        {QStringLiteral("sparkles"), QString()},
        {QStringLiteral("checkmark"), QString()},
        {QStringLiteral("questionmark.square.dashed"), QString()},
        {QStringLiteral("hourglass"), QString()},
        {QStringLiteral("trophy"), QString()},
        {QStringLiteral("moon.zzz"), QString()},
        // The settings window's tab symbols and list buttons.
        {QStringLiteral("music.note.house"), QStringLiteral("folder-music")},
        {QStringLiteral("paintpalette"), QStringLiteral("preferences-desktop-theme")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("system-software-update")},
        {QStringLiteral("minus"), QStringLiteral("list-remove")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove")},
        // The symbols the skins window adds.
        {QStringLiteral("dice"), QString()},
        {QStringLiteral("folder.badge.questionmark"), QString()},
        {QStringLiteral("square.grid.2x2"), QString()},
        {QStringLiteral("checkmark.circle.fill"), QString()},
        {QStringLiteral("xmark.octagon"), QString()},
        {QStringLiteral("wifi.slash"), QStringLiteral("network-offline")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
    };
    return names;
}

} // namespace

QString fallbackName()
{
    return QStringLiteral("questionmark.square.dashed");
}

bool isKnown(const QString& name)
{
    // "heart" counts as known although its theme name is empty; only names absent from the table
    // fall back.
    return symbolIconThemeNames().contains(name);
}

QString resolvedName(const QString& name)
{
    if (isKnown(name))
        return name;
    // Shared by all calls and grows by one entry per distinct unknown name, so repeated lookups of
    // the same bad name warn only the first time.
    static QSet<QString> warned;
    if (!warned.contains(name)) {
        warned.insert(name);
        qCWarning(lcApp).noquote() << "no symbol named" << name;
    }
    return fallbackName();
}

QString themeName(const QString& name)
{
    // value() yields an empty QString both for bundled-only symbols and for names not in the
    // table; callers here pass resolved names.
    return symbolIconThemeNames().value(name);
}

QIcon icon(const QString& name)
{
    // The lambda runs once, at the first call of icon(), before any ":/symbols/" path is read.
    static const bool initialised = [] {
        initBrowserSymbols();
        return true;
    }();
    Q_UNUSED(initialised);
    // Keyed by resolved name, so every unknown name ("foo", "bar") shares the one cached fallback
    // icon.
    static QHash<QString, QIcon> cache;
    const QString resolved = resolvedName(name);
    const auto found = cache.constFind(resolved);
    if (found != cache.constEnd())
        return *found;
    const QIcon bundled(QStringLiteral(":/symbols/") + resolved + QStringLiteral(".svg"));
    const QString theme = themeName(resolved);
    // "plus" asks the theme for "list-add" and gets :/symbols/plus.svg when the theme lacks it;
    // "heart" has no theme name and takes the bundled SVG directly.
    QIcon result = theme.isEmpty() ? bundled : QIcon::fromTheme(theme, bundled);
    cache.insert(resolved, result);
    return result;
}

void apply(QAction& action, const QString& name)
{
    action.setIcon(icon(name));
    // Resolving again logs nothing new, because the unknown name was already recorded by icon().
    action.setProperty("symbol", resolvedName(name));
}

void tag(QWidget& widget, const QString& name)
{
    widget.setProperty("symbol", resolvedName(name));
}

// The symbol filled with one colour, `side` pixels square.
QPixmap tinted(const QString& name, const QColor& color, int side)
{
    // The icon is discarded; the call only forces the resource registration in icon().
    icon(name); // registers the bundled resources on first use
    // Always the bundled SVG, never the theme's icon, so the shape is the same on every desktop.
    QPixmap pixmap = QIcon(QStringLiteral(":/symbols/") + resolvedName(name) + QStringLiteral(".svg"))
                         .pixmap(QSize(side, side));
    QPainter painter(&pixmap);
    // SourceIn keeps each pixel's alpha and replaces its colour, so transparent pixels stay
    // transparent and the symbol's shape survives.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

} // namespace Tavlen::SymbolIcon
