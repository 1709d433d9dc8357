/*
 * The detail column of one artist. setLibrary replaces the album list with a new AlbumListView for
 * each model and re-links selectedAlbumChanged. refresh() works out from the model's selected
 * album whether the track page is pushed. back() clears that selection, and the model's change
 * signal then pops the page through refresh.
 */
#include "ArtistAlbumsView.h"

#include "AlbumListView.h"
#include "PagedListView.h"
#include "TrackListView.h"
#include "Widgets/ElidedLabel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"

#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;

ArtistAlbumsView::ArtistAlbumsView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent)
    : DetailColumnView(player, new ElidedLabel, parent), player_(player), artwork_(std::move(artwork))
{
    setObjectName(QStringLiteral("library.artistAlbums.detail"));
    headingLabel()->setObjectName(QStringLiteral("library.artistAlbums.heading"));
    refresh();
}

ArtistAlbumsView::~ArtistAlbumsView() = default;

void ArtistAlbumsView::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    // Setting the same model again keeps the current list and connections.
    if (library == library_)
        return;
    // Drops the links to the old model so its selection changes no longer drive this view.
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    if (albums_) {
        albums_->hide();
        // The old list is hidden at once and deleted later; albums_ is a QPointer and is
        // reassigned below.
        albums_->deleteLater();
    }
    library_ = std::move(library);
    tracks().setLibrary(library_);
    if (library_) {
        // The list is created without the artist shown (false) and is parented to the page below
        // the heading.
        albums_ = new AlbumListView(player_, library_, library_->artistAlbums(), false, artwork_, page());
        pageLayout()->addWidget(albums_);
        connections_ << connect(library_.get(), &LibraryBrowserModel::selectedAlbumChanged, this,
                                &ArtistAlbumsView::refresh);
    }
    // Runs even with a null model, which shows the album page unpushed.
    refresh();
}

void ArtistAlbumsView::setArtistName(const QString& name)
{
    headingLabel()->setText(name);
}

QString ArtistAlbumsView::artistName() const
{
    return headingLabel()->text();
}

void ArtistAlbumsView::back()
{
    if (library_)
        library_->setSelectedAlbum(std::nullopt);
}

void ArtistAlbumsView::focusPage()
{
    if (albums_)
        albums_->pagedList().focusList();
}

void ArtistAlbumsView::refresh()
{
    showPushed(library_ && library_->selectedAlbum().has_value());
}

} // namespace Tavlen
