// The playlist window's overlays and the factory the window controller takes.
#include "Playlist/PlaylistWindowOverlays.h"

#include "Playlist/PlaylistListInputView.h"
#include "Playlist/PlaylistResizeView.h"

#include <memory>

namespace Tavlen {

PlaylistWindowOverlays::PlaylistWindowOverlays(PlaylistModel& model, QWidget* parent)
    : list_(new PlaylistListInputView(model, parent)), resize_(new PlaylistResizeView(model, parent))
{
}

PlaylistWindowOverlays::~PlaylistWindowOverlays()
{
    // A view that still has a parent is left for that parent to delete. A view already deleted
    // reads as null through QPointer, so neither case deletes twice.
    if (list_ && !list_->parent())
        delete list_.data();
    if (resize_ && !resize_->parent())
        delete resize_.data();
}

SkinWindowController::PlaylistOverlayFactory PlaylistWindowOverlays::factory(PlaylistModel& model)
{
    // `model` is captured by reference, so it must outlive this factory and every overlay it
    // makes.
    return [&model](QWidget* parent) {
        // The shared overlays object is owned by both setter closures, so it lives as long as the
        // controller keeps either of them and is destroyed with the last one.
        auto overlays = std::make_shared<PlaylistWindowOverlays>(model, parent);
        SkinWindowController::PlaylistOverlays made;
        made.list = overlays->list();
        made.resize = overlays->resize();
        made.setWidthOnly = [overlays](bool widthOnly) {
            // The view may already have been deleted with its parent; QPointer then reads null and
            // the call is skipped.
            if (overlays->resize())
                overlays->resize()->setWidthOnly(widthOnly);
        };
        made.setScale = [overlays](double scale) {
            if (overlays->list())
                overlays->list()->setScale(scale);
            if (overlays->resize())
                overlays->resize()->setScale(scale);
        };
        return made;
    };
}

} // namespace Tavlen
