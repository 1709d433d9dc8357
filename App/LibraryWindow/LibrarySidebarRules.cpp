/*
 * Builds the sidebar's rows from library state as plain functions: fixed titles and symbols per
 * section, an entry per recommendation row, the Discover header with its trailing control row, the
 * control chosen from the rows' load state, and the highlighted item. None of these functions
 * keeps state, so each result depends only on its arguments.
 */
#include "LibrarySidebarRules.h"

#include "LibraryBrowser/MDIIcon.h"

#include <QCoreApplication>

namespace Tavlen::LibrarySidebarRules {

using LibraryBrowser::LibrarySection;

namespace {

QString librarySidebarText(const char* text)
{
    // Texts are looked up under the LibrarySidebarView translation context.
    return QCoreApplication::translate("LibrarySidebarView", text);
}

} // namespace

QString sectionTitle(LibrarySection section)
{
    switch (section) {
    case LibrarySection::artists:
        return librarySidebarText("Artists");
    case LibrarySection::albums:
        return librarySidebarText("Albums");
    case LibrarySection::playlists:
        return librarySidebarText("Playlists");
    case LibrarySection::discover:
        return librarySidebarText("Discover");
    case LibrarySection::favorites:
        return librarySidebarText("Favorites");
    case LibrarySection::radio:
        return librarySidebarText("Radio");
    }
    // Reached only for a value outside the listed cases, giving an empty title.
    return {};
}

QString sectionSymbol(LibrarySection section)
{
    switch (section) {
    case LibrarySection::artists:
        return QStringLiteral("music.mic");
    case LibrarySection::albums:
        return QStringLiteral("square.stack");
    case LibrarySection::playlists:
        return QStringLiteral("music.note.list");
    case LibrarySection::discover:
        return QStringLiteral("sparkles");
    case LibrarySection::favorites:
        return QStringLiteral("heart");
    case LibrarySection::radio:
        return QStringLiteral("antenna.radiowaves.left.and.right");
    }
    // An empty symbol makes the model return no icon and no symbol name for the row.
    return {};
}

Entry recommendationEntry(const MusicBackendKit::RecommendationRow& row)
{
    Entry entry;
    entry.kind = Entry::Kind::discoverRow;
    // The item key is row.id(), while the accessibility identifier below is built from row.itemID.
    entry.item = Item::ofDiscoverRow(row.id());
    entry.title = row.name;
    entry.symbol = LibraryBrowser::MDIIcon::symbol(row.icon);
    // A present providerName is used even when it is empty. The subtitle is used only when
    // providerName is absent, and with neither the tooltip is empty, which the model shows as no
    // tooltip.
    entry.tooltip = row.providerName ? *row.providerName : row.subtitle.value_or(QString());
    entry.identifier = QStringLiteral("library.discover.") + row.itemID;
    return entry;
}

QList<Entry> entries(const QList<LibrarySection>& sections, bool hasDiscover, const QList<Entry>& discoverRows,
                     DiscoverControl control)
{
    QList<Entry> result;
    for (const LibrarySection section : sections) {
        Entry entry;
        entry.kind = Entry::Kind::section;
        entry.item = Item::ofSection(section);
        entry.title = sectionTitle(section);
        entry.symbol = sectionSymbol(section);
        result.append(entry);
    }
    // A header with nothing under it (a library not connected) is left out with its section.
    if (!hasDiscover || (discoverRows.isEmpty() && control == DiscoverControl::none))
        return result;
    // The header has no item, so the model makes it unselectable. For example, three sections, two
    // discover rows and showAll give 3 + 1 + 2 + 1 = 7 entries.
    Entry header;
    header.kind = Entry::Kind::header;
    header.title = librarySidebarText("Discover");
    result.append(header);
    result.append(discoverRows);
    if (control != DiscoverControl::none) {
        Entry entry;
        // The control entry has only a kind and an identifier, with no title, symbol or item. The
        // view places a widget over it.
        entry.kind = Entry::Kind::control;
        switch (control) {
        case DiscoverControl::showAll:
            entry.identifier = QStringLiteral("library.discover.showAll");
            break;
        case DiscoverControl::retry:
            entry.identifier = QStringLiteral("library.discover.retry");
            break;
        // Only progress reaches this branch, since none was excluded above.
        default:
            entry.identifier = QStringLiteral("library.discover.progress");
            break;
        }
        result.append(entry);
    }
    return result;
}

DiscoverControl discoverControl(LibraryBrowser::LoadState<QList<MusicBackendKit::RecommendationRow>>::Kind rows,
                                qsizetype hiddenByDefaultCount, bool libraryConnecting)
{
    using RowsKind = LibraryBrowser::LoadState<QList<MusicBackendKit::RecommendationRow>>::Kind;
    switch (rows) {
    case RowsKind::loaded:
        // For example, a hidden count of 3 gives showAll, and 0 gives none.
        return hiddenByDefaultCount >= 1 ? DiscoverControl::showAll : DiscoverControl::none;
    case RowsKind::failed:
        return DiscoverControl::retry;
    case RowsKind::idle:
        // Idle rows show progress only while the library connects.
        return libraryConnecting ? DiscoverControl::progress : DiscoverControl::none;
    case RowsKind::loading:
        return DiscoverControl::progress;
    }
    return DiscoverControl::none;
}

Item selection(LibrarySection section, bool hasDiscover, const std::optional<QString>& selectedRowID)
{
    // A selected row outside Discover, or with no discover model, falls back to the section item,
    // so the highlight follows the section.
    if (section == LibrarySection::discover && hasDiscover && selectedRowID)
        return Item::ofDiscoverRow(*selectedRowID);
    return Item::ofSection(section);
}

} // namespace Tavlen::LibrarySidebarRules
