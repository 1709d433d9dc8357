// What a skinned window shows: the main window, the equalizer, or the playlist with its size in
// resize steps; with its name, and the sizes, outlines and drag exclusions that follow from kind
// and mode.
// All geometry is in skin pixels from the window's top-left corner.
#pragma once

#include "SkinKit/Layout/CursorRegions.h"
#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/SkinRegion.h"

#include "WindowDocking/WindowKind.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <variant>

namespace Tavlen {

enum class SkinWindowMode { normal, shade };

class SkinWindowKind {
public:
    struct Main {
        friend bool operator==(const Main&, const Main&) = default;
    };
    struct Equalizer {
        friend bool operator==(const Equalizer&, const Equalizer&) = default;
    };
    struct Playlist {
        SkinKit::PlaylistLayout::Steps steps;
        friend bool operator==(const Playlist&, const Playlist&) = default;
    };

    static SkinWindowKind main() { return SkinWindowKind(Main{}); }
    static SkinWindowKind equalizer() { return SkinWindowKind(Equalizer{}); }
    static SkinWindowKind playlist(SkinKit::PlaylistLayout::Steps steps)
    {
        return SkinWindowKind(Playlist{steps});
    }

    WindowDocking::WindowKind windowKind() const;
    // The window's name in the desktop's window list and for screen readers, which show nothing
    // else of a window: "Tavlen" for the main window, "Tavlen Equalizer", "Tavlen Playlist".
    QString windowTitle() const;
    // The playlist's steps; none for the other kinds.
    std::optional<SkinKit::PlaylistLayout::Steps> playlistSteps() const;

    // The base size: 275 x 116 (playlist (275 + 25w) x (116 + 29h)); 14 high in shade.
    QSizeF baseSize(SkinWindowMode mode) const;
    // The height of the title strip that drags the window: 14, or 20 for the playlist.
    double titleStripHeight() const;
    // The region's outline for this kind and mode: none for the playlist or without a region or
    // its section.
    std::optional<QList<SkinKit::SkinRegion::Polygon>> polygons(const SkinKit::SkinRegion* region,
                                                                 SkinWindowMode mode) const;
    SkinKit::CursorRegions::Window cursorWindow(SkinWindowMode mode) const;
    // The rectangles of the title strip that must not start a drag (title buttons, shade
    // sliders and controls).
    QList<QRectF> dragExclusions(SkinWindowMode mode) const;

    friend bool operator==(const SkinWindowKind&, const SkinWindowKind&) = default;

private:
    explicit SkinWindowKind(std::variant<Main, Equalizer, Playlist> value) : value_(value) {}

    std::variant<Main, Equalizer, Playlist> value_;
};

} // namespace Tavlen
