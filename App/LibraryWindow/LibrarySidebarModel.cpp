/*
 * Holds the sidebar's entries as a flat list model and turns each entry into Qt roles. setEntries
 * compares the new list with the current one to choose between per-row dataChanged signals and a
 * full reset, so a view keeps its index widgets and selection when only text or icons change.
 * rowOf and controlRow search the current rows in order, so the view can map a model item or the
 * control entry back to a row.
 */
#include "LibrarySidebarModel.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/PlainMarkup.h"
#include "Widgets/SymbolIcon.h"

#include "Support/ControlCharacters.h"

namespace Tavlen {

using LibrarySidebarRules::Entry;

LibrarySidebarModel::LibrarySidebarModel(QObject* parent) : QAbstractListModel(parent) {}

void LibrarySidebarModel::setEntries(QList<Entry> entries)
{
    // An identical list emits nothing, so a rebuild that changes nothing leaves the view's
    // selection and index widgets untouched.
    if (entries == entries_)
        return;
    // Rows change in place only when the count matches and every row keeps its kind and item. For
    // example, a discover row replaced by one with a different key forces a reset, while a changed
    // tooltip alone does not.
    bool inPlace = entries.size() == entries_.size();
    for (qsizetype i = 0; inPlace && i < entries.size(); ++i)
        inPlace = entries.at(i).kind == entries_.at(i).kind && entries.at(i).item == entries_.at(i).item;
    if (!inPlace) {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
        return;
    }
    // Only rows that differ are written, each with its own single-row dataChanged.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i) == entries_.at(i))
            continue;
        entries_[i] = entries.at(i);
        const QModelIndex at = index(int(i), 0);
        Q_EMIT dataChanged(at, at);
    }
}

std::optional<int> LibrarySidebarModel::rowOf(const LibrarySidebarRules::Item& item) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        // Returns the first match. Items compare by kind, section and key, so two section items
        // with the same section match.
        if (entries_.at(i).item == item)
            return int(i);
    }
    return std::nullopt;
}

std::optional<int> LibrarySidebarModel::controlRow() const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_.at(i).kind == Entry::Kind::control)
            return int(i);
    }
    return std::nullopt;
}

int LibrarySidebarModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant LibrarySidebarModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = entries_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A recommendation row's name is the server's.
        return Support::shownOnOneLine(entry.title);
    // The accessible text is the title as stored, not passed through shownOnOneLine as the display
    // text is.
    case Qt::AccessibleTextRole:
        return entry.title;
    case Qt::DecorationRole:
        return entry.symbol.isEmpty() ? QVariant() : QVariant(SymbolIcon::icon(entry.symbol));
    case Qt::ToolTipRole:
        // A recommendation row's tip is the server's text: plain, never markup.
        return entry.tooltip.isEmpty() ? QVariant() : QVariant(PlainMarkup::from(entry.tooltip));
    case Qt::FontRole:
        return entry.kind == Entry::Kind::header ? QVariant(LibraryStyle::caption()) : QVariant();
    case Qt::ForegroundRole:
        return entry.kind == Entry::Kind::header ? QVariant(LibraryStyle::secondary()) : QVariant();
    case SymbolRole:
        return entry.symbol.isEmpty() ? QVariant() : QVariant(SymbolIcon::resolvedName(entry.symbol));
    case IdentifierRole:
        return entry.identifier;
    case EntryKindRole:
        return int(entry.kind);
    default:
        return {};
    }
}

Qt::ItemFlags LibrarySidebarModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Entry& entry = entries_.at(index.row());
    // Only entries tagged with an item, meaning section and recommendation rows, are selectable.
    // Header and control rows are enabled but never selectable.
    if (entry.item)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled;
}

} // namespace Tavlen
