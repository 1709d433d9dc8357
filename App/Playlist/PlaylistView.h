// The root view of the playlist window, W × H, or W × 14 while shaded, times the scale. With a
// skin it shows PlaylistWindowView; without one the NoSkinPlaceholder with the one button "Open
// Skin…" (openSkin()). Both faces take dropped files (LocalFileDrop) to open(urls, replace false).
//
// The load-playlist picker: while the model's isPickingPlaylist holds, one PlaylistPickerSheet
// over the active library's browser model, window-modal on the playlist window. Its finish sets
// isPickingPlaylist false (which closes the sheet), then plays a chosen playlist with
// playFromLibrary(PlayRequest{[id], replace(startIndex: 0)}). Without an active library the flag
// is cleared at once, as a picker finished without a choice.
//
// The face is rebuilt only when the presence of a skin changes; a new skin or scale goes to the
// existing face. Main thread only.
#pragma once

#include "SkinWidgets/NoSkinPlaceholder.h"
#include "Playlist/PlaylistPickerSheet.h"
#include "Playlist/PlaylistWindowView.h"
#include "SkinWidgets/SkinViewEnvironment.h"

#include "MusicBackendKit/LibraryPlaylist.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace Tavlen {

class PlaylistView : public QWidget {
    Q_OBJECT

public:
    explicit PlaylistView(SkinViewEnvironment environment, QWidget* parent = nullptr);
    ~PlaylistView() override;

    // The face shown: exactly one of them is set.
    PlaylistWindowView* windowView() const { return windowView_; }
    NoSkinPlaceholder* placeholder() const { return placeholder_; }
    // The picker while it is shown.
    PlaylistPickerSheet* picker() const { return picker_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildFace();
    void followSkin();
    void followScale();
    void followFrame();
    void followPicking();
    void finishPicking(const std::optional<MusicBackendKit::LibraryPlaylist>& chosen);
    int heightSkinPixels() const;
    int widthSkinPixels() const;

    SkinViewEnvironment environment_;
    PlayerModel& model_;
    bool shownSkin_ = false;
    QPointer<PlaylistWindowView> windowView_;
    QPointer<NoSkinPlaceholder> placeholder_;
    QPointer<PlaylistPickerSheet> picker_;
};

} // namespace Tavlen
