// The playlist window as the tests expect to see it, built from SkinKit's own images at the
// layout's places and scaled without smoothing: the frame pieces (tiled where the piece says so,
// each copy at the sprite's own size), the visualizer background, the empty track area, the scroll
// handle, the running time and the mini time; or the shade strip with its two texts. Drawn over
// the same opaque backdrop as the views, so a layer that draws nothing fails the comparison.
#pragma once

#include "../MainWindow/MainWindowRig.h"

#include "SkinKit/Display/MiniTime.h"
#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Layout/PlaylistShadeLayout.h"
#include "SkinKit/Skin.h"

#include <QImage>
#include <QPainter>

namespace PlaylistWindowTesting {

// Tiles from the rect's top-left corner in steps of the sprite's own size, with the clip cutting
// the last copies at the edge. For example, a sprite 25 wide over a rect 60 wide draws at x 0, 25
// and 50, and the third copy is clipped to 10 pixels. The null check returns before the loops, so
// a missing sprite never reaches a zero step.
inline void referenceTile(QPainter& painter, const SkinKit::Skin& skin, const QString& sprite, const QRectF& rect)
{
    const QImage image = skin.image(sprite);
    if (image.isNull())
        return;
    painter.save();
    painter.setClipRect(rect);
    for (qreal y = rect.top(); y < rect.bottom(); y += image.height())
        for (qreal x = rect.left(); x < rect.right(); x += image.width())
            painter.drawImage(QPointF(x, y), image);
    painter.restore();
}

// An untiled piece is drawn once, at its top-left corner and at the sprite's own size; it is not
// stretched to the piece's rect.
inline void referencePiece(QPainter& painter, const SkinKit::Skin& skin, const SkinKit::PlaylistLayout::Piece& piece)
{
    if (piece.tiled)
        referenceTile(painter, skin, piece.sprite, piece.rect);
    else
        painter.drawImage(piece.rect.topLeft(), skin.image(piece.sprite));
}

// With antialiasing and smooth transforms off, each skin pixel becomes a solid scale × scale
// block. The scale lets callers draw in skin coordinates.
inline QPainter& referencePainter(QPainter& painter, int scale)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.scale(scale, scale);
    return painter;
}

// The variable parts of the window. The defaults give an unfocused frame, no running-time text, a
// blank mini time and the handle at value 0.
struct PlaylistReferenceState {
    bool focused = false;
    QString runningTime;
    QStringList miniTime = SkinKit::MiniTime::blank();
    double handleValue = 0;
};

// Layers are drawn in order, each over the ones before. The background fill goes under the whole
// window so that areas no sprite reaches keep the style's colour. The track area is filled again
// after the frame pieces. The blank mini time is drawn beneath the requested one, and texts whose
// image is null are skipped.
inline QImage playlistWindowReference(const SkinKit::Skin& skin, const SkinKit::PlaylistLayout& layout,
                                      const PlaylistReferenceState& state, int scale)
{
    const QSizeF size = layout.size();
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(MainWindowTesting::backdropColour);
    QPainter painter(&image);
    referencePainter(painter, scale);
    const SkinKit::RGBColor fill = skin.playlistStyle().normalBackground;
    painter.fillRect(QRectF(QPointF(), size), QColor(fill.red, fill.green, fill.blue));
    // Top row (plain or selected by focus), left and right tiles, then the bottom row.
    for (const auto& row : {layout.topRow(state.focused), layout.leftTile(), layout.rightTile(), layout.bottomRow()})
        for (const SkinKit::PlaylistLayout::Piece& piece : row)
            referencePiece(painter, skin, piece);
    if (const std::optional<QRectF> visualizer = layout.visualizerBackground())
        painter.drawImage(visualizer->topLeft(), skin.image(QStringLiteral("PLAYLIST_VISUALIZER_BACKGROUND")));
    painter.fillRect(layout.trackArea(), QColor(fill.red, fill.green, fill.blue));
    painter.drawImage(QPointF(layout.scrollTrack().left(), layout.scrollHandleY(state.handleValue)),
                      skin.image(QStringLiteral("PLAYLIST_SCROLL_HANDLE")));
    const QImage running = skin.textImage(state.runningTime);
    if (!running.isNull())
        painter.drawImage(layout.runningTimeOrigin(), running);
    const QImage blank = skin.miniTimeImage(SkinKit::MiniTime::blank());
    if (!blank.isNull())
        painter.drawImage(layout.miniTimeOrigin(), blank);
    const QImage mini = skin.miniTimeImage(state.miniTime);
    if (!mini.isNull())
        painter.drawImage(layout.miniTimeOrigin(), mini);
    return image;
}

// The shade strip at a fixed height: the background is tiled across the full width, the left cap
// sits at x 0, and the right cap is flush with the right edge, using the selected variant when
// focused. The title goes at the layout's fixed origin.
inline QImage playlistShadeReference(const SkinKit::Skin& skin, qreal width, bool focused, const QString& title,
                                     const QString& time, int scale)
{
    using SkinKit::PlaylistShadeLayout;
    QImage image((QSizeF(width, PlaylistShadeLayout::height) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(MainWindowTesting::backdropColour);
    QPainter painter(&image);
    referencePainter(painter, scale);
    referenceTile(painter, skin, QStringLiteral("PLAYLIST_SHADE_BACKGROUND"),
                  QRectF(0, 0, width, PlaylistShadeLayout::height));
    painter.drawImage(QPointF(0, 0), skin.image(QStringLiteral("PLAYLIST_SHADE_BACKGROUND_LEFT")));
    painter.drawImage(QPointF(width - PlaylistShadeLayout::rightWidth, 0),
                      skin.image(focused ? QStringLiteral("PLAYLIST_SHADE_BACKGROUND_RIGHT_SELECTED")
                                         : QStringLiteral("PLAYLIST_SHADE_BACKGROUND_RIGHT")));
    const QImage titleImage = skin.textImage(title);
    if (!titleImage.isNull())
        painter.drawImage(PlaylistShadeLayout::titleOrigin, titleImage);
    const QImage timeImage = skin.textImage(time);
    if (!timeImage.isNull())
        painter.drawImage(QPointF(PlaylistShadeLayout::timeRightEdge(width) - timeImage.width(), PlaylistShadeLayout::timeY),
                          timeImage);
    return image;
}

} // namespace PlaylistWindowTesting
