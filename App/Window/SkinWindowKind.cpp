/*
 * Answers, for each kind of skinned window and each mode, what the controller needs: the docking
 * kind, the title, the base size, the outline taken from the skin's region, the cursor-region
 * window and the title-strip rectangles that must not start a drag. Each method branches on the
 * alternative held in value_, and the last branch serves Main, reached only when neither Equalizer
 * nor Playlist is held. Sizes and rectangles come from the SkinKit layouts, and the playlist's are
 * rebuilt from its steps on every call, so they always match the current steps.
 */
#include "Window/SkinWindowKind.h"

#include "Support/AllCases.h"
#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/Layout/PlaylistShadeLayout.h"

#include <algorithm>

namespace Tavlen {

using SkinKit::CursorRegions;
using SkinKit::PlaylistLayout;

WindowDocking::WindowKind SkinWindowKind::windowKind() const
{
    if (std::holds_alternative<Main>(value_))
        return WindowDocking::WindowKind::main;
    if (std::holds_alternative<Equalizer>(value_))
        return WindowDocking::WindowKind::equalizer;
    return WindowDocking::WindowKind::playlist;
}

QString SkinWindowKind::windowTitle() const
{
    if (std::holds_alternative<Equalizer>(value_))
        return QStringLiteral("Tavlen Equalizer");
    if (std::holds_alternative<Playlist>(value_))
        return QStringLiteral("Tavlen Playlist");
    return QStringLiteral("Tavlen");
}

std::optional<PlaylistLayout::Steps> SkinWindowKind::playlistSteps() const
{
    if (const auto* playlist = std::get_if<Playlist>(&value_))
        return playlist->steps;
    return std::nullopt;
}

QSizeF SkinWindowKind::baseSize(SkinWindowMode mode) const
{
    const bool shade = mode == SkinWindowMode::shade;
    // The playlist keeps its stepped width in shade and only its height drops to the shade height;
    // the equalizer and the main window switch between two fixed sizes.
    if (const auto* playlist = std::get_if<Playlist>(&value_)) {
        const QSizeF size = PlaylistLayout(playlist->steps).size();
        return shade ? QSizeF(size.width(), PlaylistLayout::shadeHeight) : size;
    }
    if (std::holds_alternative<Equalizer>(value_))
        return shade ? SkinKit::EQLayout::shadeSize : SkinKit::EQLayout::windowSize;
    return shade ? SkinKit::MainWindowLayout::shadeSize : SkinKit::MainWindowLayout::size;
}

double SkinWindowKind::titleStripHeight() const
{
    if (std::holds_alternative<Playlist>(value_))
        return PlaylistLayout::titleBarHeight;
    if (std::holds_alternative<Equalizer>(value_))
        return SkinKit::EQLayout::titleBarHeight;
    return SkinKit::MainWindowLayout::titleBar.height();
}

std::optional<QList<SkinKit::SkinRegion::Polygon>>
SkinWindowKind::polygons(const SkinKit::SkinRegion* region, SkinWindowMode mode) const
{
    // The playlist gets none here, just as a skin without a region does, so to the caller both
    // read as no outline to apply.
    if (!region || std::holds_alternative<Playlist>(value_))
        return std::nullopt;
    const bool shade = mode == SkinWindowMode::shade;
    // In shade the section is the shade outline of the same kind; a skin whose region lacks that
    // section yields what the region's accessor gives for it.
    if (std::holds_alternative<Equalizer>(value_))
        return shade ? region->equalizerShade() : region->equalizer();
    return shade ? region->windowShade() : region->normal();
}

CursorRegions::Window SkinWindowKind::cursorWindow(SkinWindowMode mode) const
{
    const bool shade = mode == SkinWindowMode::shade;
    if (const auto* playlist = std::get_if<Playlist>(&value_))
        return CursorRegions::Playlist{playlist->steps, shade};
    if (std::holds_alternative<Equalizer>(value_))
        return CursorRegions::Equalizer{shade};
    return CursorRegions::Main{shade ? CursorRegions::MainMode::shade : CursorRegions::MainMode::normal};
}

QList<QRectF> SkinWindowKind::dragExclusions(SkinWindowMode mode) const
{
    const bool shade = mode == SkinWindowMode::shade;
    QList<QRectF> rects;
    if (const auto* playlist = std::get_if<Playlist>(&value_)) {
        // A shaded playlist keeps its normal width, so the shade layout's exclusions are worked
        // out from that width alone; the steps' height plays no part.
        if (shade)
            return SkinKit::PlaylistShadeLayout::dragExclusions(PlaylistLayout(playlist->steps).size().width());
        // Unshaded, only the title buttons are excluded, at the places the layout gives them for
        // the current steps.
        for (const QRectF& rect : PlaylistLayout(playlist->steps).titleButtonRects())
            rects.append(rect);
        return rects;
    }
    if (std::holds_alternative<Equalizer>(value_)) {
        // Shaded, the equalizer adds its volume and balance sliders to the same title buttons it
        // excludes when unshaded.
        if (shade) {
            for (const auto& slider :
                 {SkinKit::MainSliders::eqShadeVolume, SkinKit::MainSliders::eqShadeBalance})
                rects.append(QRectF(slider.origin, slider.size));
        }
        for (const QRectF& rect : SkinKit::EQLayout::titleButtonRects)
            rects.append(rect);
        return rects;
    }
    if (shade)
        return SkinKit::MainShadeLayout::dragExclusions();
    // Every TitleButton case of the main layout is cut out, so a press on any title button reaches
    // the button and not the drag strip.
    for (const auto button : Support::allCases<SkinKit::MainWindowLayout::TitleButton>)
        rects.append(SkinKit::MainWindowLayout::rect(button));
    return rects;
}

} // namespace Tavlen
