// The favourites section's content column: the five kinds of favourites in a single-selection
// list ("library.favorites"), each row with its title, symbol and, when the favourites model has
// one, its count in secondary digits of one width at the trailing edge. The selection shows the
// model's selectedKind; choosing a row sets it (which loads that kind's list when idle), and a
// deselection (a click below the rows, Ctrl-click) leaves it: one kind is always selected.
//
// Main thread.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QWidget>

#include <memory>

namespace LibraryBrowser {
class FavoritesModel;
}

namespace Tavlen {

class FavoriteKindsAdapter;
class LibraryListView;

class FavoriteKindsView final : public QWidget {
    Q_OBJECT

public:
    explicit FavoriteKindsView(QWidget* parent = nullptr);
    ~FavoriteKindsView() override;

    // Follows this model; null shows the rows without counts or selection.
    void setFavorites(std::shared_ptr<LibraryBrowser::FavoritesModel> favorites);

    LibraryListView* list() const { return list_; }
    FavoriteKindsAdapter* adapter() const { return adapter_; }

private:
    void refreshCounts();
    void refreshSelection();

    std::shared_ptr<LibraryBrowser::FavoritesModel> favorites_;
    QList<QMetaObject::Connection> connections_;
    FavoriteKindsAdapter* adapter_;
    LibraryListView* list_;
};

} // namespace Tavlen
