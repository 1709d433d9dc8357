// The five cursor tables (main normal, main shade, equalizer, playlist normal, playlist shade) as
// data: rows are tested top to bottom and the first row with an area holding the point decides.
// The last row of every table covers the whole window. The areas are those of the window
// geometry: title buttons, marquee, slider tracks, resize target and scroll track.
#include "SkinKit/Layout/CursorRegions.h"

#include "SkinKit/Cursors/SkinCursors.h"
#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/Layout/PlaylistShadeLayout.h"

#include <QList>
#include <QRectF>

namespace SkinKit {

namespace {

// A Row lists areas that share one candidate list. A point in any of its areas gets those names,
// most specific first.
struct Row {
    QList<QRectF> areas;
    QStringList names;
};

bool holds(const QRectF& area, QPointF point)
{
    // For a QRectF, right() is x + width, so the test is half-open. A point on the shared edge of
    // two touching areas lies only in the right or lower one.
    return point.x() >= area.left() && point.x() < area.right() && point.y() >= area.top()
        && point.y() < area.bottom();
}

QRectF track(const MainSliders::Slider& slider)
{
    // The hit area is the slider's whole track, not its thumb.
    return {slider.origin, slider.size};
}

QRectF whole(QSizeF size)
{
    return {QPointF(0, 0), size};
}

QStringList firstMatch(const QList<Row>& rows, QPointF point)
{
    // Row order decides, not area size. Buttons come before the title bar that also covers them,
    // so a button wins there.
    for (const Row& row : rows) {
        for (const QRectF& area : row.areas) {
            if (holds(area, point))
                return row.names;
        }
    }
    // Empty only when no row holds the point.
    return {};
}

QList<Row> mainNormalRows()
{
    using Button = MainWindowLayout::TitleButton;
    // The shared tail lets a skin without MAINMENU, MIN, WINBUT or CLOSE fall back to TITLEBAR and
    // then NORMAL.
    const QStringList base{"TITLEBAR", "NORMAL"};
    return {
        {{MainWindowLayout::rect(Button::options)}, QStringList{"MAINMENU"} + base},
        {{MainWindowLayout::rect(Button::minimize)}, QStringList{"MIN"} + base},
        {{MainWindowLayout::rect(Button::shade)}, QStringList{"WINBUT"} + base},
        {{MainWindowLayout::rect(Button::close)}, QStringList{"CLOSE"} + base},
        {{MainWindowLayout::titleBar}, base},
        {{MainWindowLayout::marqueeHitArea}, {"SONGNAME", "NORMAL"}},
        {{track(MainSliders::position)}, {"POSBAR", "NORMAL"}},
        {{track(MainSliders::volume), track(MainSliders::balance)}, {"VOLBAL", "NORMAL"}},
        {{whole(MainWindowLayout::size)}, {"NORMAL"}},
    };
}

QList<Row> mainShadeRows()
{
    const auto& buttons = MainShadeLayout::buttonRects;
    const QStringList base{"WSNORMAL", "NORMAL"};
    return {
        {{buttons[0]}, QStringList{"MMENU", "MAINMENU"} + base},
        {{buttons[1]}, QStringList{"MIN"} + base},
        {{buttons[2]}, QStringList{"WINBUT"} + base},
        {{buttons[3]}, QStringList{"CLOSE"} + base},
        {{track(MainSliders::shadePosition)}, QStringList{"WSPOSBAR", "POSBAR"} + base},
        {{whole(MainShadeLayout::size)}, base},
    };
}

// The equalizer's shade button has no cursor of its own: it is part of the title bar.
QList<Row> equalizerRows()
{
    const QStringList base{"EQTITLE", "EQNORMAL", "NORMAL"};
    // The preamp comes first, then the ten bands, each the size of a full slider. The gaps between
    // sliders fall through to the whole-window row.
    QList<QRectF> sliders{{EQLayout::preampOrigin, EQLayout::bandSize}};
    for (int band = 0; band < EQLayout::bandCount; ++band)
        sliders << QRectF(EQLayout::bandOrigin(band), EQLayout::bandSize);
    // The close button is listed before the title strip, which spans the full width and contains
    // it.
    return {
        {{EQLayout::closeButton}, QStringList{"EQCLOSE"} + base},
        {{{0, 0, EQLayout::windowSize.width(), EQLayout::titleBarHeight}}, base},
        {sliders, {"EQSLID", "EQNORMAL", "NORMAL"}},
        {{whole(EQLayout::windowSize)}, {"EQNORMAL", "NORMAL"}},
    };
}

QList<Row> equalizerShadeRows()
{
    // The shaded equalizer has only two rows: the close button and then the whole strip.
    const QStringList base{"EQTITLE", "EQNORMAL", "NORMAL"};
    return {
        {{EQLayout::closeButton}, QStringList{"EQCLOSE"} + base},
        {{whole(EQLayout::shadeSize)}, base},
    };
}

const QList<Row>& fixedRows(const CursorRegions::Window& window)
{
    // These tables depend only on fixed geometry, so each is built once on the first call and
    // reused afterwards.
    static const QList<Row> mainNormal = mainNormalRows();
    static const QList<Row> mainShade = mainShadeRows();
    static const QList<Row> equalizer = equalizerRows();
    static const QList<Row> equalizerShade = equalizerShadeRows();
    // The window must not hold a Playlist. std::get throws std::bad_variant_access for it, which
    // is why candidates sends playlists to playlistRows instead.
    if (const auto* main = std::get_if<CursorRegions::Main>(&window))
        return main->mode == CursorRegions::MainMode::shade ? mainShade : mainNormal;
    return std::get<CursorRegions::Equalizer>(window).shaded ? equalizerShade : equalizer;
}

QList<Row> playlistRows(const PlaylistLayout::Steps& steps, bool shaded)
{
    // Playlist rows depend on the size steps, so they are rebuilt on every call instead of cached.
    const PlaylistLayout layout(steps);
    const qreal width = layout.size().width();
    if (shaded) {
        const QStringList base{"PWSNORM", "NORMAL"};
        return {
            {{PlaylistShadeLayout::closeFrame(width)}, QStringList{"PCLOSE"} + base},
            {{PlaylistShadeLayout::shadeFrame(width)}, QStringList{"PWINBUT"} + base},
            {{PlaylistShadeLayout::resizeFrame(width)}, QStringList{"PWSSIZE"} + base},
            {{{0, 0, width, PlaylistShadeLayout::height}}, base},
        };
    }
    // The resize target is tested before the scroll track and the whole window, so it wins where
    // the areas overlap.
    const QStringList base{"PTBAR", "PNORMAL", "NORMAL"};
    return {
        {{layout.closeButton()}, QStringList{"PCLOSE"} + base},
        {{layout.shadeButton()}, QStringList{"PWINBUT"} + base},
        {{{0, 0, width, PlaylistLayout::titleBarHeight}}, base},
        {{layout.resizeTarget()}, {"PSIZE", "PNORMAL", "NORMAL"}},
        {{layout.scrollTrack()}, {"PVSCROLL", "PNORMAL", "NORMAL"}},
        {{whole(layout.size())}, {"PNORMAL", "NORMAL"}},
    };
}

} // namespace

QSizeF CursorRegions::size(const Window& window)
{
    // The main and equalizer windows are both 275 wide, 14 tall when shaded and 116 otherwise.
    if (const auto* main = std::get_if<Main>(&window))
        return {275, main->mode == MainMode::shade ? 14.0 : 116.0};
    if (const auto* equalizer = std::get_if<Equalizer>(&window))
        return {275, equalizer->shaded ? 14.0 : 116.0};
    const auto& playlist = std::get<Playlist>(window);
    const QSizeF full = PlaylistLayout(playlist.steps).size();
    // A shaded playlist keeps the full layout's width but takes the fixed shade height.
    return {full.width(), playlist.shaded ? PlaylistLayout::shadeHeight : full.height()};
}

QStringList CursorRegions::candidates(QPointF point, const Window& window)
{
    // Points outside the window are rejected before the table search. Without this, the last row,
    // which covers the whole window, would still match them.
    if (!holds(whole(size(window)), point))
        return {};
    if (const auto* playlist = std::get_if<Playlist>(&window))
        return firstMatch(playlistRows(playlist->steps, playlist->shaded), point);
    return firstMatch(fixedRows(window), point);
}

QStringList CursorRegions::candidates(QPointF point, MainMode mode)
{
    return candidates(point, Main{mode});
}

std::optional<SkinCursor> CursorRegions::resolve(QPointF point, const Window& window,
                                                 const SkinCursors& cursors)
{
    for (const QString& name : candidates(point, window)) {
        // Each name is upper-cased before the lookup, and the first cursor the skin holds is
        // returned.
        if (std::optional<SkinCursor> cursor = cursors.cursor(name.toUpper()))
            return cursor;
    }
    return std::nullopt;
}

std::optional<SkinCursor> CursorRegions::resolve(QPointF point, MainMode mode,
                                                 const SkinCursors& cursors)
{
    return resolve(point, Main{mode}, cursors);
}

QString CursorRegions::regionKey(QPointF point, const Window& window)
{
    const QStringList names = candidates(point, window);
    // The first name is the most specific one. For example, a point on the main options button
    // gives "MAINMENU".
    return names.isEmpty() ? QString() : names.first();
}

QString CursorRegions::regionKey(QPointF point, MainMode mode)
{
    return regionKey(point, Main{mode});
}

} // namespace SkinKit
