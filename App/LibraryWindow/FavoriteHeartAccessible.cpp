/*
 * Presents a row's favourite heart to accessibility tools as a check box that is a child of the
 * row's interface. Every answer is read live from the row's model index through the favourite
 * roles, so the interface follows the row's data with no state of its own beyond the row
 * reference. Both actions pass through the view's LibraryRowDelegate, which is the same path a
 * click takes.
 */
#include "FavoriteHeartAccessible.h"

#include "LibraryRowDelegate.h"
#include "Widgets/LibraryListView.h"
#include "Widgets/LibraryRowAccessible.h"

namespace Tavlen {

FavoriteHeartAccessible::FavoriteHeartAccessible(LibraryRowAccessible& row) : row_(row) {}

bool FavoriteHeartAccessible::isValid() const
{
    // The row must be valid and must also carry a FavoriteCheckedRole value. A row with no heart
    // leaves that role invalid, which makes the heart invalid.
    return row_.isValid() && row_.index().data(LibraryListView::FavoriteCheckedRole).isValid();
}

QWindow* FavoriteHeartAccessible::window() const
{
    return row_.window();
}

QAccessibleInterface* FavoriteHeartAccessible::parent() const
{
    return &row_;
}

QString FavoriteHeartAccessible::text(QAccessible::Text type) const
{
    if (!isValid())
        return {};
    switch (type) {
    case QAccessible::Name:
        return row_.index().data(LibraryListView::FavoriteLabelRole).toString();
    case QAccessible::Value:
        return row_.index().data(LibraryListView::FavoriteValueRole).toString();
    default:
        return {};
    }
}

QRect FavoriteHeartAccessible::rect() const
{
    if (!isValid())
        return {};
    // The rectangle comes from the same heartRect the delegate uses, applied to the row's visual
    // rect and mapped to screen coordinates by the row.
    return row_.screenRect(LibraryRowDelegate::heartRect(row_.view()->visualRect(row_.index())));
}

QAccessible::State FavoriteHeartAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.checkable = true;
    state.checked = row_.index().data(LibraryListView::FavoriteCheckedRole).toBool();
    // The heart counts as offscreen exactly when its row does.
    state.offscreen = row_.state().offscreen;
    return state;
}

void* FavoriteHeartAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Only the action interface is offered. The static_cast adjusts the pointer to the correct
    // base, which matters because the class inherits from two interfaces.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList FavoriteHeartAccessible::actionNames() const
{
    return isValid() ? QStringList{toggleAction(), pressAction()} : QStringList();
}

void FavoriteHeartAccessible::doAction(const QString& actionName)
{
    // Any action name other than toggle or press is ignored.
    if (!isValid() || (actionName != toggleAction() && actionName != pressAction()))
        return;
    // When the view's delegate is not a LibraryRowDelegate, the action does nothing.
    if (auto* delegate = qobject_cast<LibraryRowDelegate*>(row_.view()->itemDelegate()))
        delegate->toggleFavorite(row_.index());
}

} // namespace Tavlen
