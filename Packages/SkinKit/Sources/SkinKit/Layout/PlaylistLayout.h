// Geometry of the classic playlist editor, a window the user resizes in whole steps of 25 x 29
// skin pixels. Everything is computed from the steps: W = 275 + 25 x steps.width and
// H = 116 + 29 x steps.height, worked out in double so that any stored step count (up to the
// 64-bit limit) gives a rectangle rather than an overflow.
#pragma once

#include "Support/AllCases.h"

#include <QHashFunctions>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

namespace SkinKit {

class PlaylistLayout {
public:
    // How many resize steps the window is wider and taller than the base 275 x 116.
    class Steps {
    public:
        // Negative steps are raised to 0.
        Steps(qint64 width, qint64 height);
        static Steps zero() { return {0, 0}; }

        qint64 width() const { return m_width; }
        qint64 height() const { return m_height; }

        friend bool operator==(const Steps&, const Steps&) = default;
        friend size_t qHash(const Steps& steps, size_t seed = 0)
        {
            return qHashMulti(seed, steps.m_width, steps.m_height);
        }

    private:
        qint64 m_width;
        qint64 m_height;
    };

    // One frame piece: a sprite drawn once at the rect's origin, or repeated across the rect and
    // cut at its edge.
    struct Piece {
        QString sprite;
        QRectF rect;
        bool tiled;

        friend bool operator==(const Piece&, const Piece&) = default;
    };

    enum class Menu { add, remove, selection, misc, list };

    // What choosing a menu entry does, one value per entry of the five menus.
    enum class MenuAction {
        addURL,
        addDirectory,
        addFile,
        removeMisc,
        removeAll,
        crop,
        removeSelected,
        invertSelection,
        selectNone,
        selectAll,
        sortList,
        fileInfo,
        miscOptions,
        newList,
        saveList,
        loadList,
    };

    // The sprite draws the entry (and names it for hover); the action says what it does.
    struct MenuEntry {
        QString sprite;
        QRectF rect;
        MenuAction action;

        friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
    };

    static constexpr QSizeF baseSize{275, 116};
    static constexpr QSizeF stepSize{25, 29};
    static constexpr qreal titleBarHeight = 20;
    static constexpr qreal topHeight = 20;
    static constexpr qreal bottomHeight = 38;
    static constexpr qreal leftWidth = 12;
    static constexpr qreal rightWidth = 20;
    static constexpr qreal rowHeight = 13;
    static constexpr qreal scrollHandleHeight = 18;
    static constexpr qreal shadeHeight = 14;
    // x offsets of the five mini-time characters from miniTimeOrigin().
    static constexpr std::array<int, 5> miniTimeCellXs{1, 7, 12, 20, 25};
    // How far a row's duration text stays from the track area's right edge.
    static constexpr qreal durationRightInset = 3;

    explicit PlaylistLayout(Steps steps) : m_steps(steps) {}

    Steps steps() const { return m_steps; }

    QSizeF size() const;
    QRectF shadeButton() const;
    QRectF closeButton() const;
    // shadeButton, closeButton.
    std::array<QRectF, 2> titleButtonRects() const;
    QRectF resizeTarget() const;
    QRectF scrollTrack() const;
    QRectF scrollUpButton() const;
    QRectF scrollDownButton() const;
    // Where the rows go, each rowHeight tall.
    QRectF trackArea() const;
    // Counted from the 20-pixel top and 38-pixel bottom alone, not from the 6 pixels shorter
    // track area, so for some heights one more row than fits whole.
    qint64 visibleRows() const;
    QPointF runningTimeOrigin() const;
    QPointF miniTimeOrigin() const;
    QRectF miniTimeHitArea() const;
    // Six 10 x 10 hit areas, left to right, for the small transport buttons of the bottom bar.
    std::array<QRectF, 6> actionButtons() const;
    // Where the visualizer background goes; a window narrower than 3 steps has none.
    std::optional<QRectF> visualizerBackground() const;

    // Frame pieces, each list in drawing order.
    QList<Piece> leftTile() const;
    QList<Piece> rightTile() const;
    // The tile row first, then the two corners over it.
    QList<Piece> bottomRow() const;
    // The 20-pixel top row with the 100-pixel title bar in the middle; `selected` picks the
    // focused sprites.
    QList<Piece> topRow(bool selected) const;

    // The handle's top for a scroll value 0...1.
    qreal scrollHandleY(double value) const;
    // The scroll value for a pointer y; grabOffset is where in the handle the pointer took hold.
    double scrollValueForPointerY(qreal pointerY, qreal grabOffset) const;

    QRectF menuButton(Menu menu) const;
    // The entries stack upward from the button; the last one covers the button itself.
    QList<MenuEntry> menuEntries(Menu menu) const;
    // The thin bar left of an open menu.
    Piece menuBar(Menu menu) const;

    // A resize drag snaps to the nearest step, halves upward.
    static Steps stepsDraggedBy(Steps start, QSizeF drag);
    // A size between two steps gives the smaller one.
    static Steps stepsForPixelSize(QSizeF size);

    friend bool operator==(const PlaylistLayout&, const PlaylistLayout&) = default;

private:
    qreal width() const;
    qreal height() const;

    Steps m_steps;
};

} // namespace SkinKit

namespace Support {

template <>
inline constexpr std::array<SkinKit::PlaylistLayout::Menu, 5> allCases<SkinKit::PlaylistLayout::Menu>{
    SkinKit::PlaylistLayout::Menu::add, SkinKit::PlaylistLayout::Menu::remove,
    SkinKit::PlaylistLayout::Menu::selection, SkinKit::PlaylistLayout::Menu::misc,
    SkinKit::PlaylistLayout::Menu::list};

} // namespace Support
