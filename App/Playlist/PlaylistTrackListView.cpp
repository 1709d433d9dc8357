/*
 * Paints the visible playlist rows in one widget: the model supplies rows that already carry their
 * positions, and this code lays out the text within each 13-px line. Eliding is the costly step,
 * so elided() caches results per row text in elided_ for one width. The cache is dropped when the
 * width changes, when it grows past the limit, or when skinChanged loads a new font. List,
 * selection and scroll signals repaint, and a steps change moves the area through followSteps.
 */
#include "Playlist/PlaylistTrackListView.h"

#include "Playlist/PlaylistFont.h"
#include "PlayerModel/PlaylistModel.h"

#include "SkinKit/Layout/PlaylistLayout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace Tavlen {

using SkinKit::PlaylistLayout;

namespace {

// QColor's alpha defaults to opaque, so skin colours are drawn fully opaque.
QColor trackListColor(const SkinKit::RGBColor& color)
{
    return QColor(color.red, color.green, color.blue);
}

// More distinct row texts than this empties the elided-text cache (a long scroll).
constexpr qsizetype trackListElidedCacheLimit = 4096;

} // namespace

PlaylistTrackListView::PlaylistTrackListView(const SkinKit::Skin& skin, PlaylistModel& model, double scale,
                                             QWidget* parent)
    : SkinWidget(skin, PlaylistLayout(model.steps()).trackArea(), scale, parent), model_(model),
      font_(PlaylistFont::font(skin.playlistStyle().font))
{
    // Pointer input is left to the list input overlay above.
    setTransparentForPointer();
    // Declaring the paint opaque holds because paintEvent first fills the track area with the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto repaint = [this] { update(); };
    connect(&model_, &PlaylistModel::tracksChanged, this, repaint);
    connect(&model_, &PlaylistModel::selectionChanged, this, repaint);
    connect(&model_, &PlaylistModel::scrollPositionChanged, this, repaint);
    connect(&model_, &PlaylistModel::stepsChanged, this, &PlaylistTrackListView::followSteps);
}

void PlaylistTrackListView::followSteps()
{
    setSkinRect(PlaylistLayout(model_.steps()).trackArea());
}

void PlaylistTrackListView::skinChanged()
{
    font_ = PlaylistFont::font(skin().playlistStyle().font);
    // A new font changes text widths, so every cached elision is stale.
    elided_.clear();
}

const QString& PlaylistTrackListView::elided(const QString& text, qreal width)
{
    // The cache is keyed by text alone, so a different width invalidates all of it. The size check
    // runs before the insert, so the cache can hold up to 4097 entries until the next call clears
    // it.
    if (width != elidedWidth_ || elided_.size() > trackListElidedCacheLimit) {
        elided_.clear();
        elidedWidth_ = width;
    }
    auto found = elided_.find(text);
    if (found == elided_.end())
        found = elided_.insert(text, QFontMetricsF(font_).elidedText(text, Qt::ElideRight, width));
    // The reference points into the hash; paintEvent uses it before the next call can clear or
    // grow the hash.
    return *found;
}

void PlaylistTrackListView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const QRectF area = skinRect();
    painter.setClipRect(area);
    const SkinKit::PlaylistStyle& style = skin().playlistStyle();
    painter.fillRect(area, trackListColor(style.normalBackground));
    painter.setFont(font_);
    const QFontMetricsF metrics(font_);
    const QColor normal = trackListColor(style.normal);
    const QColor current = trackListColor(style.current);
    const QColor selected = trackListColor(style.selectedBackground);
    for (const PlaylistModel::Row& row : model_.rows()) {
        // y = area top + position × 13; for example, position 2 is 26 px below the top.
        const QRectF line(area.left(), area.top() + row.position * PlaylistLayout::rowHeight, area.width(),
                          PlaylistLayout::rowHeight);
        if (row.isSelected)
            painter.fillRect(line, selected);
        painter.setPen(row.isCurrent ? current : normal);
        const qreal durationWidth = row.duration.isEmpty() ? 0 : metrics.horizontalAdvance(row.duration);
        const qreal durationLeft = line.right() - PlaylistLayout::durationRightInset - durationWidth;
        // The name gets the space left of the duration and its inset: in a 243-px line with a
        // 24-px duration and a 3-px inset, that is 216 px. The width is clamped to 0 when the
        // duration fills the line.
        const qreal nameWidth = std::max<qreal>(durationLeft - line.left(), 0);
        // Number and name are elided as one string, so the cache key includes the number.
        const QString& name = elided(row.number + row.name, nameWidth);
        painter.drawText(QRectF(line.left(), line.top(), nameWidth, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        if (!row.duration.isEmpty())
            painter.drawText(QRectF(durationLeft, line.top(), durationWidth, line.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, row.duration);
    }
}

} // namespace Tavlen
