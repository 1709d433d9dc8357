// The detail column of a selected artist or artist group: the artist's name as a heading (title-2
// bold) above the artist's albums (AlbumListView without the artist), and, while an album is
// selected, that album's track list pushed in their place. The pushed page is derived from the
// model's selectedAlbum on every change, never stored: picking an album (select) pushes it,
// picking another replaces it (never two levels), and Back (the title bar's button, tooltip
// "Back", QKeySequence::Back) sets selectedAlbum to none.
//
// The slim title bar "library.detail.title" holds Back and the pushed track list's heading.
//
// Main thread.
#pragma once

#include "AlbumArtView.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class DetailTitleBar;

class AlbumListView;
class PlayerModel;
class TrackListView;

class ArtistAlbumsView final : public QWidget {
    Q_OBJECT

public:
    ArtistAlbumsView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent = nullptr);
    ~ArtistAlbumsView() override;

    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);
    void setArtistName(const QString& name);

    QString artistName() const;
    // Whether the album's track list is pushed.
    bool isPushed() const { return pushed_; }
    AlbumListView* albums() const { return albums_; }
    TrackListView& tracks() const { return *tracks_; }
    QToolButton& backButton() const { return *back_; }
    QString title() const;

private:
    void refresh();

    PlayerModel& player_;
    AlbumArtView::ActiveCache artwork_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QList<QMetaObject::Connection> connections_;
    DetailTitleBar* titleBar_;
    QToolButton* back_;
    QLabel* title_;
    QStackedLayout* stack_;
    QWidget* root_;
    QLabel* heading_;
    QPointer<AlbumListView> albums_;
    TrackListView* tracks_;
    bool pushed_ = false;
};

} // namespace Tavlen
