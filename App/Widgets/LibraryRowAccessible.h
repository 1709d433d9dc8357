// One row (or grid cell) of a LibraryListView as a screen reader reads it, from the model's data:
//  - role: LibraryListView::AccessibleRoleRole, a list item without it;
//  - name: Qt::AccessibleTextRole, else the display text; description:
//    Qt::AccessibleDescriptionRole; value: LibraryListView::AccessibleValueRole;
//  - states: focusable, and focused while it is the current row of the focused view; selectable
//    and selected in a view that selects; off screen out of the viewport; disabled when the item
//    is;
//  - the action "ShowMenu": the row's menu, as the Menu key opens it on the current row;
//  - its one child, while the row shows a favourite heart (LibraryListView::FavoriteCheckedRole):
//    the interface the view's heartAccessible makes.
// Rectangles are on screen, from the view's layout.
//
// Main thread. The list's interface owns it; it becomes invalid when its view or item goes.
#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

namespace Tavlen {

class LibraryListView;

class LibraryRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LibraryRowAccessible(LibraryListView* view, const QModelIndex& index);
    ~LibraryRowAccessible() override;

    LibraryListView* view() const { return view_; }
    const QPersistentModelIndex& index() const { return index_; }
    // The item's rectangle in the viewport, mapped to the screen.
    QRect screenRect(const QRect& viewportRect) const;

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    bool hasHeart() const;

    QPointer<LibraryListView> view_;
    QPersistentModelIndex index_;
    mutable QAccessible::Id heart_ = 0;
};

} // namespace Tavlen
