// The five kinds of favourites as a list model, in FavoriteKind::allCases() order: the kind's
// title (display), symbol icon (decoration), symbol name, row identifier
// ("library.favorites.<raw value>") and count (absent while the favourites model has none for
// the kind). The rows never change; a change of the counts is a change of the rows' data.
//
// Main thread.
#pragma once

#include "LibraryBrowser/FavoriteKind.h"

#include <QAbstractListModel>
#include <QHash>

namespace Tavlen {

class FavoriteKindsAdapter final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        SymbolRole = Qt::UserRole + 1, // the symbol name, text
        IdentifierRole,                // the accessibility identifier, text
        CountRole,                     // the count, qint64; invalid when unknown
        KindRole,                      // LibraryBrowser::FavoriteKind::Value as int
    };

    explicit FavoriteKindsAdapter(QObject* parent = nullptr);

    // "Tracks", "Albums", "Artists", "Playlists", "Radio".
    static QString title(LibraryBrowser::FavoriteKind kind);
    static QString symbol(LibraryBrowser::FavoriteKind kind);
    static QString identifier(LibraryBrowser::FavoriteKind kind);
    static int rowOf(LibraryBrowser::FavoriteKind kind);

    void setCounts(const QHash<LibraryBrowser::FavoriteKind, qint64>& counts);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QHash<LibraryBrowser::FavoriteKind, qint64> counts_;
};

} // namespace Tavlen
