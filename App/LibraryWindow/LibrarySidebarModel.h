// The sidebar's rows as a list model: section rows, the "Discover" header, recommendation rows
// and the discover section's control row. Each row exposes its title (display), symbol icon
// (decoration), tooltip, symbol name and accessibility identifier; headers and the control row
// cannot be selected.
//
// Main thread.
#pragma once

#include "LibrarySidebarRules.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace Tavlen {

class LibrarySidebarModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        SymbolRole = Qt::UserRole + 1, // the symbol name, text
        IdentifierRole,                // the accessibility identifier, text
        EntryKindRole,                 // LibrarySidebarRules::Entry::Kind as int
    };

    explicit LibrarySidebarModel(QObject* parent = nullptr);

    // Shows these entries: rows that keep their kind and item change in place, any other change
    // resets the model.
    void setEntries(QList<LibrarySidebarRules::Entry> entries);
    const QList<LibrarySidebarRules::Entry>& entries() const { return entries_; }
    // The row of the entry tagged `item`.
    std::optional<int> rowOf(const LibrarySidebarRules::Item& item) const;
    // The row of the control entry.
    std::optional<int> controlRow() const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<LibrarySidebarRules::Entry> entries_;
};

} // namespace Tavlen
