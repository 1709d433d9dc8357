// The painter of the library window's rows (one delegate per list, no widget per row), from the
// data roles below, left to right:
//
//   [indent] [number] [artwork] title            [trailing] [heart]
//                               detail line
//
//  - number (NumberRole, text): trailing-aligned in a column at least 28 px wide, monospaced
//    digits, secondary; an empty text keeps the column's width; absent role: no column.
//  - artwork (ArtworkSideRole, px; ArtworkRefRole, the raw reference or absent): the loader's
//    thumbnail or its placeholder (AlbumArtView); no slot for side 0 or an absent role.
//  - title (Qt::DisplayRole): one line, elided.
//  - detail line (DetailRole): parts (DetailPart) 6 px apart in the caption font, one line.
//  - trailing text (TrailingRole): secondary, monospaced digits.
//  - trailing symbol (TrailingSymbolRole, a SymbolIcon name): secondary, caption-high, after the
//    trailing text.
//  - heart (FavoriteIDRole, the MediaID's description; FavoriteStoredRole, bool or absent):
//    FavoriteButton's painting, hidden without the favourites capability; a click on it sets the
//    opposite of the state shown; its tooltip is answered here. The heart is drawn for a
//    non-favourite only while the row is hovered (Qt repaints just the rows the pointer entered
//    and left).
//  - header rows (IsHeaderRole true): the title alone in the caption font, semibold, secondary.
//  - IndentRole (px): a leading indent.
// Every row has room for the detail line (lists use uniform row heights); a title without one
// is centred.
//
// Adapters answer favouriteData() for the heart's accessibility roles, which LibraryListAccessible
// reads.
//
// Main thread.
#pragma once

#include "FavoriteButton.h"
#include "RowTextCache.h"
#include "Widgets/LibraryListView.h"
#include "MusicBackendKit/MediaID.h"

#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

namespace LibraryBrowser {
class FavoritesModel;
}

namespace Tavlen {

class AlbumArtView;
class PlayerModel;

class LibraryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role {
        ArtworkSideRole = Qt::UserRole + 100,
        ArtworkRefRole,
        DetailRole,
        NumberRole,
        TrailingRole,
        FavoriteIDRole,
        FavoriteStoredRole,
        FavoriteTooltipRole = Qt::UserRole + 109, // "Unfavorite" / "Favorite"
        FavoriteIdentifierRole,                   // "library.track.favorite"
        IsHeaderRole = Qt::UserRole + 112,
        IndentRole,
        IdentifierRole,         // the row's accessibility identifier
        TrailingSymbolRole,
        // The heart's roles that the list's accessibility reads as well.
        FavoriteLabelRole = LibraryListView::FavoriteLabelRole, // "Favorite"
        FavoriteValueRole = LibraryListView::FavoriteValueRole, // "On" / "Off"
        FavoriteCheckedRole = LibraryListView::FavoriteCheckedRole, // whether the heart shows a favourite
    };
    enum class Style { primary, secondary, tertiary };
    // One part of the detail line.
    struct DetailPart {
        QString text;
        Style style = Style::secondary;
        bool monospacedDigits = false;
    };

    static constexpr int numberColumnMinimum = 28;
    static constexpr int spacing = 10;
    static constexpr int detailSpacing = 6;
    static constexpr int horizontalPadding = 6;
    static constexpr int verticalPadding = 4;

    // `artwork` may be null for lists without artwork.
    // Paints `list`'s rows, as its child, and gives them their hearts' accessibility (readsHearts);
    // a null list: a delegate that another one paints with.
    LibraryRowDelegate(PlayerModel& player, AlbumArtView* artwork, LibraryListView* list);

    // The rows of `list` read their hearts through FavoriteHeartAccessible.
    static void readsHearts(LibraryListView& list);

    // The detail parts as a role value, and back.
    static QVariant detailValue(const QList<DetailPart>& parts);
    static QList<DetailPart> detailParts(const QVariant& value);
    // The heart's accessibility roles of an item in the active library (invalid without the
    // favourites capability or for other roles).
    static QVariant favoriteData(const PlayerModel& player, const MusicBackendKit::MediaID& id,
                                 std::optional<bool> stored, int role);
    // The heart's rectangle in a row's rectangle.
    static QRect heartRect(const QRect& row);
    // What a click on the row's heart does: the opposite of the state shown; nothing for a row
    // without a heart.
    void toggleFavorite(const QModelIndex& index) const;
    // Repaints the viewport whenever a favourite changes (an override set or cleared, or the
    // server's answer), so the hearts follow; the connections end with either object.
    static QList<QMetaObject::Connection> repaintOnFavoriteChanges(LibraryBrowser::FavoritesModel& favorites,
                                                                   QWidget* viewport);

    // QAbstractItemDelegate
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The row's heart as it shows now; none for a row without one.
    std::optional<FavoriteButton::State> heartState(const QModelIndex& index) const;

    PlayerModel& player_;
    QPointer<AlbumArtView> artwork_;
    // Painting keeps the rows' laid-out texts.
    mutable RowTextCache texts_;
};

} // namespace Tavlen

Q_DECLARE_METATYPE(Tavlen::LibraryRowDelegate::DetailPart)
