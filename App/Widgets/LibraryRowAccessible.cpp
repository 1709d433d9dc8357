/*
 * Answers a screen reader's questions about one row of a LibraryListView by reading the row's
 * model data afresh on each call through a persistent index, so the answers follow the model as it
 * changes. The view is held through a guarded pointer, and once the view or the item is gone every
 * answer is empty or marks the row invalid. The heart child is made on its first request by the
 * view's heartAccessible factory, registered with Qt's accessibility cache and kept by id until
 * the row is destroyed. The one action, the row menu, goes back to the view's requestMenu.
 */
#include "LibraryRowAccessible.h"

#include "LibraryListView.h"

#include <QItemSelectionModel>

namespace Tavlen {

LibraryRowAccessible::LibraryRowAccessible(LibraryListView* view, const QModelIndex& index)
    : view_(view), index_(index)
{
}

LibraryRowAccessible::~LibraryRowAccessible()
{
    // The row registered the heart, so the row deletes it through the registry; an id of 0 means
    // no heart was ever made.
    if (heart_)
        QAccessible::deleteAccessibleInterface(heart_);
}

bool LibraryRowAccessible::isValid() const
{
    return view_ && index_.isValid();
}

QWindow* LibraryRowAccessible::window() const
{
    return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* LibraryRowAccessible::parent() const
{
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

bool LibraryRowAccessible::hasHeart() const
{
    // Any valid FavoriteCheckedRole value counts, true or false: the row shows a heart whether or
    // not it is a favourite, and only the view's factory is also needed.
    return isValid() && view_->heartAccessible() && index_.data(LibraryListView::FavoriteCheckedRole).isValid();
}

QAccessibleInterface* LibraryRowAccessible::child(int index) const
{
    if (index != 0 || !hasHeart())
        return nullptr;
    // Made once, on the first request; the id lives in a mutable member because child is const,
    // and later calls look the interface up by that id.
    if (!heart_)
        heart_ = QAccessible::registerAccessibleInterface(
            view_->heartAccessible()(const_cast<LibraryRowAccessible&>(*this)));
    return QAccessible::accessibleInterface(heart_);
}

int LibraryRowAccessible::childCount() const
{
    return hasHeart() ? 1 : 0;
}

int LibraryRowAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // A heart made earlier whose row no longer shows one answers -1, which agrees with childCount
    // returning 0.
    return heart_ && child == QAccessible::accessibleInterface(heart_) && hasHeart() ? 0 : -1;
}

QAccessibleInterface* LibraryRowAccessible::childAt(int x, int y) const
{
    QAccessibleInterface* heart = child(0);
    // Only the heart is hit-tested; a point elsewhere in the row gives null, which leaves the row
    // itself as the answer.
    return heart && heart->rect().contains(x, y) ? heart : nullptr;
}

QString LibraryRowAccessible::text(QAccessible::Text type) const
{
    if (!isValid())
        return {};
    switch (type) {
    case QAccessible::Name: {
        const QString name = index_.data(Qt::AccessibleTextRole).toString();
        // An empty or absent accessible text falls back to the row's display text.
        return name.isEmpty() ? index_.data(Qt::DisplayRole).toString() : name;
    }
    case QAccessible::Description:
        return index_.data(Qt::AccessibleDescriptionRole).toString();
    case QAccessible::Value:
        return index_.data(LibraryListView::AccessibleValueRole).toString();
    default:
        return {};
    }
}

QRect LibraryRowAccessible::screenRect(const QRect& viewportRect) const
{
    if (!view_ || !viewportRect.isValid())
        return {};
    // Only the top-left corner is mapped to the screen; the size is kept as it is in the viewport.
    return QRect(view_->viewport()->mapToGlobal(viewportRect.topLeft()), viewportRect.size());
}

QRect LibraryRowAccessible::rect() const
{
    return isValid() ? screenRect(view_->visualRect(index_)) : QRect();
}

QAccessible::Role LibraryRowAccessible::role() const
{
    const QVariant role = isValid() ? index_.data(LibraryListView::AccessibleRoleRole) : QVariant();
    // Without a role in the model, or for an invalid row, the row reads as a list item.
    return role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::ListItem;
}

QAccessible::State LibraryRowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const Qt::ItemFlags flags = index_.flags();
    state.disabled = !(flags & Qt::ItemIsEnabled);
    // Every valid row is focusable, even a disabled one.
    state.focusable = true;
    state.focused = view_->hasFocus() && view_->currentIndex() == index_;
    // Selection states are set only where both the item and the view allow selecting; otherwise
    // they stay false.
    if ((flags & Qt::ItemIsSelectable) && view_->selectionMode() != QAbstractItemView::NoSelection) {
        state.selectable = true;
        state.selected = view_->selectionModel() && view_->selectionModel()->isSelected(index_);
        state.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection;
        state.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    // A row scrolled out of the viewport reads as off screen.
    state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index_));
    return state;
}

void* LibraryRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The only extra interface offered is the action interface.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList LibraryRowAccessible::actionNames() const
{
    return isValid() ? QStringList{showMenuAction()} : QStringList();
}

void LibraryRowAccessible::doAction(const QString& actionName)
{
    // Other action names, and rows that are no longer valid, are ignored.
    if (actionName == showMenuAction() && isValid())
        view_->requestMenu(index_.row());
}

QStringList LibraryRowAccessible::keyBindingsForAction(const QString& actionName) const
{
    return actionName == showMenuAction() ? QStringList{QStringLiteral("Menu"), QStringLiteral("Shift+F10")}
                                          : QStringList();
}

} // namespace Tavlen
