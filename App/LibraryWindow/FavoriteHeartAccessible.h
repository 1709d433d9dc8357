// A library row's favourite heart as a screen reader reads it: a check box named "Favorite"
// (LibraryListView::FavoriteLabelRole), its value "On" or "Off" (FavoriteValueRole), checkable
// and checked while the item is a favourite (FavoriteCheckedRole). Its toggle and press actions do
// what a click on the heart does (LibraryRowDelegate::toggleFavorite).
//
// Main thread. Its row's interface owns it.
#pragma once

#include <QAccessibleInterface>

namespace Tavlen {

class LibraryRowAccessible;

class FavoriteHeartAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit FavoriteHeartAccessible(LibraryRowAccessible& row);

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    LibraryRowAccessible& row_;
};

} // namespace Tavlen
