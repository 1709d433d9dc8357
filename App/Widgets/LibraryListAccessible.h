// What a screen reader reads of a LibraryListView (Qt's accessibility tree; AT-SPI on Linux), in
// place of Qt's own list interface, which has no room for a row's heart: the list (role List),
// one LibraryRowAccessible per row of the model, and through each row its favourite heart.
//
// Row interfaces are made when first asked for and kept by row number; one whose row now holds
// another item (rows inserted, removed or reset) is dropped and made again. The list deletes
// them when it goes.
//
// Main thread.
#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace Tavlen {

class LibraryListView;

class LibraryListAccessible final : public QAccessibleWidget {
public:
    explicit LibraryListAccessible(LibraryListView* view);
    ~LibraryListAccessible() override;

    // Makes Qt use this interface for every LibraryListView; once per process, idempotent.
    static void install();

    LibraryListView* view() const;

    // QAccessibleInterface
    QAccessible::Role role() const override { return QAccessible::List; }
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    mutable QHash<int, QAccessible::Id> rows_;
};

} // namespace Tavlen
