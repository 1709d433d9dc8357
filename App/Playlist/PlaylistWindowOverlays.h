// The two input widgets that lie over the playlist window's skin-drawn content: the list input and
// the resize grip. The window controller frames them on every layout and hands them the scale and
// the shade state; factory() is the form its constructor takes.
//
// Main thread only.
#pragma once

#include "Window/SkinWindowController.h"

#include <QPointer>

class QWidget;

namespace Tavlen {

class PlaylistListInputView;
class PlaylistModel;
class PlaylistResizeView;

class PlaylistWindowOverlays {
public:
    // Both views are made as children of `parent`; views that have no parent when the overlays
    // go are deleted with them.
    explicit PlaylistWindowOverlays(PlaylistModel& model, QWidget* parent = nullptr);
    ~PlaylistWindowOverlays();
    PlaylistWindowOverlays(const PlaylistWindowOverlays&) = delete;
    PlaylistWindowOverlays& operator=(const PlaylistWindowOverlays&) = delete;

    PlaylistListInputView* list() const { return list_; }
    PlaylistResizeView* resize() const { return resize_; }

    // For the playlist window's controller: overlays over `model`, kept alive by the functions it
    // keeps.
    static SkinWindowController::PlaylistOverlayFactory factory(PlaylistModel& model);

private:
    QPointer<PlaylistListInputView> list_;
    QPointer<PlaylistResizeView> resize_;
};

} // namespace Tavlen
