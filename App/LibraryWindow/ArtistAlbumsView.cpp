#include "ArtistAlbumsView.h"
#include "Widgets/ElidedLabel.h"

#include "AlbumListView.h"
#include "DetailTitleBar.h"
#include "Widgets/LibraryStyle.h"
#include "TrackListView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;

ArtistAlbumsView::ArtistAlbumsView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent)
    : QWidget(parent), player_(player), artwork_(std::move(artwork)), titleBar_(new DetailTitleBar(this)),
      back_(titleBar_->back()), title_(titleBar_->title()), root_(new QWidget), heading_(new ElidedLabel),
      tracks_(new TrackListView(player))
{
    setObjectName(QStringLiteral("library.artistAlbums.detail"));

    heading_->setObjectName(QStringLiteral("library.artistAlbums.heading"));
    heading_->setTextFormat(Qt::PlainText);
    QFont headingFont = LibraryStyle::title2();
    headingFont.setBold(true);
    heading_->setFont(headingFont);
    heading_->setContentsMargins(12, 12, 12, 8);
    auto* rootLayout = new QVBoxLayout(root_);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    rootLayout->addWidget(heading_);

    tracks_->setShowsTitleBar(false);
    auto* stackHost = new QWidget;
    stack_ = new QStackedLayout(stackHost);
    stack_->addWidget(root_);
    stack_->addWidget(tracks_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar_);
    layout->addWidget(stackHost, 1);

    connect(back_, &QToolButton::clicked, this, [this] {
        if (library_)
            library_->setSelectedAlbum(std::nullopt);
    });
    connect(tracks_, &TrackListView::headingChanged, this, &ArtistAlbumsView::refresh);
    refresh();
}

ArtistAlbumsView::~ArtistAlbumsView() = default;

void ArtistAlbumsView::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    if (library == library_)
        return;
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    if (albums_) {
        albums_->hide();
        albums_->deleteLater();
    }
    library_ = std::move(library);
    tracks_->setLibrary(library_);
    if (library_) {
        albums_ = new AlbumListView(player_, library_, library_->artistAlbums(), false, artwork_, root_);
        root_->layout()->addWidget(albums_);
        connections_ << connect(library_.get(), &LibraryBrowserModel::selectedAlbumChanged, this,
                                &ArtistAlbumsView::refresh);
    }
    refresh();
}

void ArtistAlbumsView::setArtistName(const QString& name)
{
    heading_->setText(name);
}

QString ArtistAlbumsView::artistName() const
{
    return heading_->text();
}

QString ArtistAlbumsView::title() const
{
    return title_->text();
}

void ArtistAlbumsView::refresh()
{
    pushed_ = library_ && library_->selectedAlbum().has_value();
    back_->setVisible(pushed_);
    back_->setEnabled(pushed_);
    title_->setText(pushed_ ? tracks_->heading() : QString());
    stack_->setCurrentWidget(pushed_ ? static_cast<QWidget*>(tracks_) : root_);
}

} // namespace Tavlen
