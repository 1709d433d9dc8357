// The skin-drawn playlist window: the shade strip (PlaylistShadeView) while the window is shaded,
// else the normal window, W × H, from back to front:
//
//    1  fill in the skin's normalBackground            painted by this view, whole window
//    2  topRow(focused) pieces                         each piece's rect (PieceView)
//    3  leftTile, 4 rightTile, 5 bottomRow pieces
//    6  "PLAYLIST_VISUALIZER_BACKGROUND" from width step 3, at (W − 225, H − 38)
//    7  PlaylistTrackListView (12, 23)    8  PlaylistScrollBarView (W − 15, 20)
//    9  PlaylistBottomView and its controls
//   10  PlaylistTitleButtons             11  PlaylistMenusView
//
// Focus is the window's isActiveWindow(): an activation change renames the top row's sprites.
// The layers are made again when the steps or the shade change (the old ones hidden at once and
// deleted on the next turn, since the change may come from one of their own buttons); a new skin
// or scale goes to the existing layers. Presses that no layer takes pass to the window.
#pragma once

#include "Playlist/PlaylistBottomView.h"
#include "Playlist/PlaylistMenusView.h"
#include "Playlist/PlaylistScrollBarView.h"
#include "Playlist/PlaylistShadeView.h"
#include "Playlist/PlaylistTitleButtons.h"
#include "Playlist/PlaylistTrackListView.h"
#include "SkinWidgets/SkinViewEnvironment.h"
#include "SkinWidgets/SkinWidget.h"

#include <QList>
#include <QPointer>

namespace Tavlen {

class PlaylistWindowView : public SkinWidget {
    Q_OBJECT

public:
    PlaylistWindowView(const SkinKit::Skin& skin, SkinViewEnvironment environment, double scale, QWidget* parent);

    // Set while shaded; the others while not.
    PlaylistShadeView* shade() const { return shade_; }
    PlaylistTrackListView* trackList() const { return trackList_; }
    PlaylistScrollBarView* scrollBar() const { return scrollBar_; }
    PlaylistBottomView* bottom() const { return bottom_; }
    PlaylistTitleButtons* titleButtons() const { return titleButtons_; }
    PlaylistMenusView* menus() const { return menus_; }
    // The frame pieces of layers 2 to 6 in drawing order.
    const QList<QPointer<QWidget>>& pieces() const { return pieces_; }

    bool isFocused() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    void followFocus();
    QSizeF frameSize() const;

    SkinViewEnvironment environment_;
    PlayerModel& model_;
    bool shaded_ = false;
    bool shownFocus_ = false;
    QList<QPointer<QWidget>> pieces_;
    QList<QPointer<QWidget>> topPieces_;
    QPointer<PlaylistShadeView> shade_;
    QPointer<PlaylistTrackListView> trackList_;
    QPointer<PlaylistScrollBarView> scrollBar_;
    QPointer<PlaylistBottomView> bottom_;
    QPointer<PlaylistTitleButtons> titleButtons_;
    QPointer<PlaylistMenusView> menus_;
};

} // namespace Tavlen
