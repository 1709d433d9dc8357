// What the library sidebar shows, as plain functions of model values: the section rows' titles
// and symbols, the entries of the discover section, the recommendation rows' tooltips and
// identifiers, and which entry is highlighted (always derived from the model).
#pragma once

#include "LibraryBrowser/LibrarySection.h"
#include "LibraryBrowser/LoadState.h"
#include "MusicBackendKit/RecommendationRow.h"

#include <QList>
#include <QString>

#include <optional>

namespace Tavlen::LibrarySidebarRules {

// The value that tags a selectable sidebar row.
struct Item {
    enum class Kind { section, discoverRow };
    Kind kind = Kind::section;
    LibraryBrowser::LibrarySection section = LibraryBrowser::LibrarySection::artists;
    QString key; // discoverRow: the row's id, provider "/" item id

    static Item ofSection(LibraryBrowser::LibrarySection section) { return {Kind::section, section, {}}; }
    static Item ofDiscoverRow(QString key)
    {
        return {Kind::discoverRow, LibraryBrowser::LibrarySection::discover, std::move(key)};
    }
    friend bool operator==(const Item&, const Item&) = default;
};

// One row of the sidebar list.
struct Entry {
    enum class Kind { section, header, discoverRow, control };
    Kind kind = Kind::section;
    std::optional<Item> item; // section and discoverRow rows
    QString title;
    QString symbol;
    QString tooltip;
    QString identifier; // accessibility identifier; empty for none

    friend bool operator==(const Entry&, const Entry&) = default;
};

// What follows the discover section's rows.
enum class DiscoverControl { none, showAll, retry, progress };

QString sectionTitle(LibraryBrowser::LibrarySection section);
QString sectionSymbol(LibraryBrowser::LibrarySection section);

// The label of a recommendation row: its name verbatim, MDIIcon's symbol of its icon, the
// tooltip (providerName, else subtitle, else empty), tagged by its id, identified by
// "library.discover." and its item id.
Entry recommendationEntry(const MusicBackendKit::RecommendationRow& row);

// The section rows, then with a discover model the header "Discover", the visible rows when the
// rows are loaded, and the control row when one shows; no header when neither rows nor a control
// follow it.
QList<Entry> entries(const QList<LibraryBrowser::LibrarySection>& sections, bool hasDiscover,
                     const QList<Entry>& discoverRows, DiscoverControl control);

// The discover section's control by the rows' load state, the hidden-by-default count and
// whether the library is connecting. Progress shows only for work that runs: rows loading, or
// rows not loaded yet while the library connects (they load once it has). Idle rows of a library
// that is not connecting (not shown yet, or failed) show no control.
DiscoverControl discoverControl(LibraryBrowser::LoadState<QList<MusicBackendKit::RecommendationRow>>::Kind rows,
                                qsizetype hiddenByDefaultCount, bool libraryConnecting);

// The highlighted item: the discover row while in discover with a selected row, else the section.
Item selection(LibraryBrowser::LibrarySection section, bool hasDiscover, const std::optional<QString>& selectedRowID);

} // namespace Tavlen::LibrarySidebarRules
