/*
 * Hosts the playlist window's face and sizes itself from the playlist steps, the shade state and
 * the scale. The face is either a PlaylistWindowView, while the model has a skin, or a
 * NoSkinPlaceholder. buildFace swaps between them only when the skin's presence flips; other skin
 * changes go to the existing view. The view also shows and dismisses the load-playlist picker by
 * following the model's isPickingPlaylist, and turns the picker's decision into a library play
 * request.
 */
#include "Playlist/PlaylistView.h"

#include "Controllers/OutputsController.h"
#include "SkinWidgets/LocalFileDrop.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "PlayerModel/PlaylistModel.h"
#include "PlayerModel/WindowState.h"
#include "Playlist/PlaylistPickerSheet.h"
#include "Playlist/PlaylistWindowView.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/PlayRequest.h"
#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Layout/PlaylistShadeLayout.h"

#include <QDragEnterEvent>
#include <QDropEvent>

#include <cmath>

namespace Tavlen {

PlaylistView::PlaylistView(SkinViewEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)), model_(environment_.model)
{
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    // Sizing runs before the face exists (placeholder_ is still null), so this call only fixes the
    // widget's size.
    followFrame();
    buildFace();
    connect(&model_, &PlayerModel::skinChanged, this, &PlaylistView::followSkin);
    connect(&model_.windowState(), &WindowState::scaleChanged, this, &PlaylistView::followScale);
    // The signal carries the window kind, and shading of other windows is ignored.
    connect(&model_.windowState(), &WindowState::shadeChanged, this, [this](WindowDocking::WindowKind kind) {
        if (kind == WindowDocking::WindowKind::playlist)
            followFrame();
    });
    connect(&model_.playlist(), &PlaylistModel::stepsChanged, this, &PlaylistView::followFrame);
    // Only the placeholder shows the notice or error text; the skinned view has no use for it.
    const auto description = [this] {
        if (placeholder_)
            placeholder_->setDescription(model_.placeholderText());
    };
    connect(&model_, &PlayerModel::noticeChanged, this, description);
    connect(&model_, &PlayerModel::errorMessageChanged, this, description);
    connect(&model_, &PlayerModel::isPickingPlaylistChanged, this, &PlaylistView::followPicking);
    // Covers a picking state that is already set when the view is built.
    followPicking();
}

PlaylistView::~PlaylistView()
{
    // The picker and the face go first, while the model is still observed.
    disconnect(&model_, nullptr, this, nullptr);
    disconnect(&model_.playlist(), nullptr, this, nullptr);
    // The picker is parented to window(), not to this view, so it would not go with this view's
    // children; it is deleted explicitly.
    delete picker_.data();
    delete windowView_.data();
    delete placeholder_.data();
}

int PlaylistView::widthSkinPixels() const
{
    return int(SkinKit::PlaylistLayout(model_.playlist().steps()).size().width());
}

int PlaylistView::heightSkinPixels() const
{
    // Shaded, the height is the strip's fixed height while the width stays the full layout's
    // width.
    if (model_.windowState().isShaded(WindowDocking::WindowKind::playlist))
        return int(SkinKit::PlaylistShadeLayout::height);
    return int(SkinKit::PlaylistLayout(model_.playlist().steps()).size().height());
}

void PlaylistView::followFrame()
{
    const double s = model_.windowState().scale();
    // Sizes are rounded to the nearest pixel: 275 × 1.5 = 412.5 becomes 413.
    setFixedSize(int(std::lround(widthSkinPixels() * s)), int(std::lround(heightSkinPixels() * s)));
    if (placeholder_)
        placeholder_->setFrame(widthSkinPixels(), heightSkinPixels(), s);
}

void PlaylistView::buildFace()
{
    // Deleting through the QPointers is a no-op for whichever face does not exist.
    delete windowView_.data();
    delete placeholder_.data();
    const double s = model_.windowState().scale();
    // Remembered so followSkin can tell when the skin's presence flips.
    shownSkin_ = model_.skin().has_value();
    QWidget* made = nullptr;
    if (const std::optional<SkinKit::Skin>& skin = model_.skin()) {
        made = windowView_ = new PlaylistWindowView(*skin, environment_, s, this);
    } else {
        auto* placeholder = new NoSkinPlaceholder(model_.placeholderText(), heightSkinPixels(), s, this);
        placeholder->setFrame(widthSkinPixels(), heightSkinPixels(), s);
        placeholder->addButton(QStringLiteral("Open Skin\u2026"), QString(), [this] { model_.openSkin(); });
        made = placeholder_ = placeholder;
    }
    // Children created after their parent is shown stay hidden until shown, so the new face is
    // shown explicitly.
    if (isVisible())
        made->show();
}

void PlaylistView::followSkin()
{
    // Going from no skin to a skin, or back, needs the other kind of face; otherwise the existing
    // view just takes the new skin.
    if (model_.skin().has_value() != shownSkin_) {
        buildFace();
        return;
    }
    if (windowView_)
        windowView_->setSkin(*model_.skin());
}

void PlaylistView::followScale()
{
    followFrame();
    if (windowView_)
        windowView_->setScale(model_.windowState().scale());
}

void PlaylistView::followPicking()
{
    if (!model_.isPickingPlaylist()) {
        // deleteLater keeps the picker alive until control returns to the event loop, since this
        // may run while the picker's decided emission is still on the stack.
        if (PlaylistPickerSheet* picker = picker_) {
            picker_ = nullptr;
            picker->hide();
            picker->deleteLater();
        }
        return;
    }
    // A picker is already open, so no second one is made.
    if (picker_)
        return;
    const std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library = model_.library();
    // With no library there is nothing to pick from, so picking ends at once with no playlist.
    if (!library) {
        finishPicking(std::nullopt);
        return;
    }
    // Parented to the window so that WindowModal blocks that window while the picker is open.
    picker_ = new PlaylistPickerSheet(library, window());
    connect(picker_, &PlaylistPickerSheet::decided, this, &PlaylistView::finishPicking);
    picker_->setWindowModality(Qt::WindowModal);
    picker_->show();
}

void PlaylistView::finishPicking(const std::optional<MusicBackendKit::LibraryPlaylist>& chosen)
{
    model_.setPickingPlaylist(false);
    // A chosen playlist is sent to the outputs as a replacing play request; a decision of none
    // only ends picking.
    if (chosen)
        model_.outputs().playFromLibrary(MusicBackendKit::PlayRequest{{chosen->id}, MusicBackendKit::PlayMode::replace(0)});
}

void PlaylistView::dragEnterEvent(QDragEnterEvent* event)
{
    LocalFileDrop::enter(*event);
}

void PlaylistView::dragMoveEvent(QDragMoveEvent* event)
{
    LocalFileDrop::move(*event);
}

void PlaylistView::dropEvent(QDropEvent* event)
{
    // The dropped URLs are opened through the model.
    LocalFileDrop::drop(*event, [this](const QList<QUrl>& urls) { return model_.open(urls, false); });
}

} // namespace Tavlen
