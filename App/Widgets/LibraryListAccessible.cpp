/*
 * Gives every LibraryListView its own accessibility interface: a factory, installed once, hands Qt
 * a LibraryListAccessible for each such view, and that interface presents one LibraryRowAccessible
 * per model row. Row interfaces are registered with QAccessible and kept by row number in rows_.
 * As a result, child, indexOfChild, childAt and focusChild hand back the same interface for a row
 * until the model's index at that row changes.
 */
#include "LibraryListAccessible.h"

#include "LibraryListView.h"
#include "LibraryRowAccessible.h"

namespace Tavlen {

namespace {

// Qt asks the installed factories for each object that needs an interface; returning null for any
// other object leaves it to the other factories and to Qt's defaults.
QAccessibleInterface* libraryListAccessibleFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<LibraryListView*>(object))
        return new LibraryListAccessible(view);
    return nullptr;
}

} // namespace

LibraryListAccessible::LibraryListAccessible(LibraryListView* view) : QAccessibleWidget(view, QAccessible::List) {}

LibraryListAccessible::~LibraryListAccessible()
{
    // Registered interfaces belong to QAccessible's cache, so they are released through it by id
    // rather than deleted here.
    for (const QAccessible::Id id : std::as_const(rows_))
        QAccessible::deleteAccessibleInterface(id);
}

void LibraryListAccessible::install()
{
    // The function-local static runs the lambda once per process, so every view's constructor can
    // call install while the factory goes in only once.
    static const bool installed = [] {
        QAccessible::installFactory(libraryListAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

LibraryListView* LibraryListAccessible::view() const
{
    return static_cast<LibraryListView*>(widget());
}

int LibraryListAccessible::childCount() const
{
    const QAbstractItemModel* model = view()->model();
    return model ? model->rowCount() : 0;
}

QAccessibleInterface* LibraryListAccessible::child(int index) const
{
    const QAbstractItemModel* model = view()->model();
    if (!model || index < 0 || index >= model->rowCount())
        return nullptr;
    const QModelIndex item = model->index(index, 0);
    // A kept interface is reused only while its index() still equals the model's index at this
    // row. After rows shift or the model resets, it is unregistered and a new one is built, so a
    // row number never answers with another item's interface.
    if (const auto kept = rows_.constFind(index); kept != rows_.constEnd()) {
        auto* row = static_cast<LibraryRowAccessible*>(QAccessible::accessibleInterface(*kept));
        if (row && row->index() == item)
            return row;
        QAccessible::deleteAccessibleInterface(*kept);
        rows_.remove(index);
    }
    auto* row = new LibraryRowAccessible(view(), item);
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

// Only interfaces this list made are found; the answer is the row their index holds now, or -1
// once that index is invalid.
int LibraryListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto kept = rows_.constBegin(); kept != rows_.constEnd(); ++kept) {
        if (QAccessible::accessibleInterface(kept.value()) == child) {
            const auto* row = static_cast<const LibraryRowAccessible*>(child);
            return row->index().isValid() ? row->index().row() : -1;
        }
    }
    return -1;
}

QAccessibleInterface* LibraryListAccessible::childAt(int x, int y) const
{
    // Qt passes screen coordinates, while indexAt works in viewport coordinates.
    const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(inViewport);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* LibraryListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid())
        return nullptr;
    return child(current.row());
}

} // namespace Tavlen
