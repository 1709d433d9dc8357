/*
 * Turns the playlist model's steps, shade state and window focus into child widgets of this view,
 * drawn over a background fill from paintEvent. build() is the one place the layers are made, and
 * it runs from the constructor, from every steps change and from every playlist shade change. It
 * first retires all existing children, then sets shaded_ and the skin rect, then makes either the
 * shade strip alone or the full set of layers. topPieces_ keeps the top row's widgets in topRow
 * order, so followFocus() can swap their sprites by position without rebuilding when activation
 * changes.
 */
#include "Playlist/PlaylistWindowView.h"

#include "Playlist/PieceView.h"
#include "Playlist/PlaylistBottomView.h"
#include "Playlist/PlaylistMenusView.h"
#include "PlayerModel/PlaylistModel.h"
#include "PlayerModel/WindowState.h"
#include "Playlist/PlaylistScrollBarView.h"
#include "Playlist/PlaylistShadeView.h"
#include "Playlist/PlaylistTitleButtons.h"
#include "Playlist/PlaylistTrackListView.h"
#include "SkinWidgets/SpriteImage.h"

#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Layout/PlaylistShadeLayout.h"

#include <QEvent>
#include <QPainter>

namespace Tavlen {

using SkinKit::PlaylistLayout;

PlaylistWindowView::PlaylistWindowView(const SkinKit::Skin& skin, SkinViewEnvironment environment, double scale,
                                       QWidget* parent)
    : SkinWidget(skin, QRectF(), scale, parent), environment_(std::move(environment)), model_(environment_.model)
{
    // Any change of the steps rebuilds every layer, since piece positions and the frame size all
    // follow from them.
    connect(&model_.playlist(), &PlaylistModel::stepsChanged, this, &PlaylistWindowView::build);
    // shadeChanged is emitted for every window kind; only the playlist's own kind triggers a
    // rebuild.
    connect(&model_.windowState(), &WindowState::shadeChanged, this, [this](WindowDocking::WindowKind kind) {
        if (kind == WindowDocking::WindowKind::playlist)
            build();
    });
    build();
}

QSizeF PlaylistWindowView::frameSize() const
{
    const QSizeF size = PlaylistLayout(model_.playlist().steps()).size();
    // Shaded keeps the layout's width and takes only the fixed shade height, so a shaded window
    // stays as wide as its steps make it.
    return shaded_ ? QSizeF(size.width(), SkinKit::PlaylistShadeLayout::height) : size;
}

bool PlaylistWindowView::isFocused() const
{
    return window() && window()->isActiveWindow();
}

void PlaylistWindowView::build()
{
    // The change may come from a button of the old layers, still inside its click.
    for (QObject* child : children()) {
        if (QWidget* widget = qobject_cast<QWidget*>(child))
            widget->hide();
        // Cutting the children's signals to this view and the model's signals to the children
        // keeps the retired layers, which live until the deferred delete, from acting on model
        // changes meanwhile.
        child->disconnect(this);
        QObject::disconnect(&model_, nullptr, child, nullptr);
        QObject::disconnect(&model_.playlist(), nullptr, child, nullptr);
        child->deleteLater();
    }
    pieces_.clear();
    topPieces_.clear();

    // shaded_ must be set before setSkinRect(), since frameSize() reads it.
    shaded_ = model_.windowState().isShaded(WindowDocking::WindowKind::playlist);
    setSkinRect(QRectF(QPointF(0, 0), frameSize()));
    const double s = scale();
    const SkinKit::Skin& skin = this->skin();
    // Only shows a new child while this view is visible; when it is hidden, the children appear
    // with it when it is shown.
    const auto shown = [this](QWidget* widget) {
        if (isVisible())
            widget->show();
        return widget;
    };
    if (shaded_) {
        shade_ = new PlaylistShadeView(skin, model_, environment_.controller, s, this);
        shown(shade_);
        return;
    }

    const PlaylistLayout layout(model_.playlist().steps());
    // Records the focus the top row was built for, so followFocus() changes sprites only when
    // activation actually differs.
    shownFocus_ = isFocused();
    for (const PlaylistLayout::Piece& piece : layout.topRow(shownFocus_)) {
        QWidget* made = shown(PieceView::make(skin, piece, s, this));
        pieces_.append(made);
        topPieces_.append(made);
    }
    for (const QList<PlaylistLayout::Piece>& row : {layout.leftTile(), layout.rightTile(), layout.bottomRow()}) {
        for (const PlaylistLayout::Piece& piece : row)
            pieces_.append(shown(PieceView::make(skin, piece, s, this)));
    }
    if (const std::optional<QRectF> visualizer = layout.visualizerBackground())
        pieces_.append(shown(
            new SpriteImage(skin, QStringLiteral("PLAYLIST_VISUALIZER_BACKGROUND"), visualizer->topLeft(), s, this)));

    trackList_ = new PlaylistTrackListView(skin, model_.playlist(), s, this);
    shown(trackList_);
    scrollBar_ = new PlaylistScrollBarView(skin, model_.playlist(), s, this);
    shown(scrollBar_);

    // The layers that place controls make them as children of this view; showing every child
    // once they are made shows those too.
    bottom_ = new PlaylistBottomView(skin, environment_, s, this);
    titleButtons_ = new PlaylistTitleButtons(skin, model_, environment_.controller, s, this);
    menus_ = new PlaylistMenusView(skin, environment_, s, this);
    if (isVisible()) {
        // Shows the children the control layers made without calling show() themselves. A child
        // that is hidden with the explicit show/hide flag set is skipped, which keeps the retired
        // layers that were just hide()n at the top from reappearing.
        for (QObject* child : children()) {
            QWidget* widget = qobject_cast<QWidget*>(child);
            if (widget && !widget->isHidden())
                continue;
            if (widget && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                widget->show();
        }
    }
}

void PlaylistWindowView::followFocus()
{
    const bool focused = isFocused();
    // While shaded there is no top row to update; the shade strip handles its own look.
    if (focused == shownFocus_ || shaded_)
        return;
    shownFocus_ = focused;
    const QList<PlaylistLayout::Piece> row = PlaylistLayout(model_.playlist().steps()).topRow(focused);
    // Pairs pieces by index with the new row, which holds because build() reruns on every steps
    // change. Pieces already deleted read as null through QPointer and are passed over.
    for (qsizetype i = 0; i < row.size() && i < topPieces_.size(); ++i)
        if (topPieces_[i])
            PieceView::setSprite(topPieces_[i], row[i].sprite);
}

bool PlaylistWindowView::event(QEvent* event)
{
    // Show is handled too, since activation may have changed while the view was hidden.
    if (isActivationEvent(event) || event->type() == QEvent::Show)
        followFocus();
    return SkinWidget::event(event);
}

void PlaylistWindowView::paintEvent(QPaintEvent*)
{
    // The shade strip paints itself, so nothing is filled while shaded.
    if (shaded_)
        return;
    QPainter painter(this);
    preparePainter(painter);
    const SkinKit::RGBColor& fill = skin().playlistStyle().normalBackground;
    painter.fillRect(skinRect(), QColor(fill.red, fill.green, fill.blue));
}

} // namespace Tavlen
