// Which skin cursors apply at a point of a skinned window, most specific first, so that a skin
// lacking the specific cursor falls back to a more general one and finally to "NORMAL". The
// window's cursor controller asks on every pointer move. Points are skin pixels of the window;
// a rectangle holds a point when x <= px < x + w and y <= py < y + h.
#pragma once

#include "SkinKit/Cursors/SkinCursor.h"
#include "SkinKit/Layout/PlaylistLayout.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace SkinKit {

class SkinCursors;

struct CursorRegions {
    enum class MainMode { normal, shade };

    struct Main {
        MainMode mode;
        friend bool operator==(const Main&, const Main&) = default;
    };
    struct Equalizer {
        bool shaded;
        friend bool operator==(const Equalizer&, const Equalizer&) = default;
    };
    struct Playlist {
        PlaylistLayout::Steps steps;
        bool shaded;
        friend bool operator==(const Playlist&, const Playlist&) = default;
    };
    using Window = std::variant<Main, Equalizer, Playlist>;

    // The window's size in skin pixels.
    static QSizeF size(const Window& window);

    // The cursor names for a point, most specific first; empty outside the window.
    static QStringList candidates(QPointF point, const Window& window);
    static QStringList candidates(QPointF point, MainMode mode);

    // The first candidate the skin holds (names looked up in upper case), or nothing, also
    // outside the window.
    static std::optional<SkinCursor> resolve(QPointF point, const Window& window,
                                             const SkinCursors& cursors);
    static std::optional<SkinCursor> resolve(QPointF point, MainMode mode,
                                             const SkinCursors& cursors);

    // The first candidate, or the empty text: two points with the same key lie in the same kind
    // of region.
    static QString regionKey(QPointF point, const Window& window);
    static QString regionKey(QPointF point, MainMode mode);
};

} // namespace SkinKit
