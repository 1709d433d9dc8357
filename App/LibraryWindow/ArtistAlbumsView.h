// The detail column of a selected artist or artist group: the artist's name as a heading (title-2
// bold) above the artist's albums (AlbumListView without the artist), and, while an album is
// selected, that album's track list pushed in their place. The pushed page is derived from the
// model's selectedAlbum on every change, never stored: picking an album (select) pushes it,
// picking another replaces it (never two levels), and Back (the title bar's button, tooltip
// "Back", QKeySequence::Back) sets selectedAlbum to none. The keyboard follows (DetailColumnView):
// the albums take the focus once they are in when the artist is opened from the keyboard.
//
// The slim title bar "library.detail.title" holds Back and the pushed track list's heading
// (DetailColumnView).
//
// Main thread.
#pragma once

#include "AlbumArtView.h"
#include "DetailColumnView.h"

#include <QPointer>

#include <memory>

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class AlbumListView;
class PlayerModel;

class ArtistAlbumsView final : public DetailColumnView {
    Q_OBJECT

public:
    ArtistAlbumsView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent = nullptr);
    ~ArtistAlbumsView() override;

    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);
    void setArtistName(const QString& name);

    QString artistName() const;
    AlbumListView* albums() const { return albums_; }

private:
    void back() override;
    void refresh() override;
    void focusPage() override;

    PlayerModel& player_;
    AlbumArtView::ActiveCache artwork_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QList<QMetaObject::Connection> connections_;
    QPointer<AlbumListView> albums_;
};

} // namespace Tavlen
