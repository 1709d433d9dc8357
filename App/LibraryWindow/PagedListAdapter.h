// A paged list of the library browser models as a list model: one row per row its owner
// derives from the list's items, then the footer as the last row (never selectable).
//
// Two ways to follow the list:
//  - items one for one (albums, radio stations): the list's range signals become row
//    insertions, removals, changes and resets; a page append is one insertion of that page.
//  - derived rows (artist groups, playlist groups): on each itemsChanged the rows are worked out
//    again and compared by id with the rows shown: rows added after an unchanged prefix are
//    inserted, a row whose id stays but whose value changed is reported changed, anything else
//    resets the model.
// The row count is cached, so the model reports the count it announced while Qt asks.
//
// Later views add roles and delegates; here a row shows its title.
//
// Main thread.
#pragma once

#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKit/MediaID.h"

#include <QAbstractListModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Tavlen {

class PagedListAdapter final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        RowIDRole = Qt::UserRole + 1, // the row's id, text
        IsFooterRole,                 // true on the footer row
        FingerprintRole,              // what changes when the row's value changes
    };
    enum class Mapping { itemsOneForOne, derived };

    // The owner's rows over the list.
    struct Rows {
        std::function<qsizetype()> count;
        std::function<QString(qsizetype row)> id;
        std::function<QString(qsizetype row)> title;
        // The item whose position decides the prefetch when the row comes into view.
        std::function<MusicBackendKit::MediaID(qsizetype row)> pagingID;
        // Changes when the row's shown value changes (derived rows); the title when absent.
        std::function<QString(qsizetype row)> fingerprint;
        // The row with that id without a scan, where the owner can tell (items one for one).
        std::function<std::optional<qsizetype>(const QString& id)> find;
        // Library rows: the row's other roles (LibraryRowDelegate's); invalid where it has none.
        std::function<QVariant(qsizetype row, int role)> data;
    };

    // The typed calls into the paged list.
    struct Paging {
        std::function<void(const MusicBackendKit::MediaID&)> loadMoreIfNeeded;
        std::function<void()> reload;
        std::function<void()> retryLoadMore;
    };

    PagedListAdapter(std::shared_ptr<LibraryBrowser::PagedListBase> list, Rows rows, Mapping mapping, Paging paging,
                     QObject* parent = nullptr);

    // The calls of a typed list, held weakly.
    template <typename T>
    static Paging pagingOf(const std::shared_ptr<LibraryBrowser::PagedList<T>>& list)
    {
        const std::weak_ptr<LibraryBrowser::PagedList<T>> weak = list;
        return Paging{
            .loadMoreIfNeeded =
                [weak](const MusicBackendKit::MediaID& id) {
                    if (auto list = weak.lock())
                        list->loadMoreIfNeeded(id);
                },
            .reload =
                [weak] {
                    if (auto list = weak.lock())
                        list->reload();
                },
            .retryLoadMore =
                [weak] {
                    if (auto list = weak.lock())
                        list->retryLoadMore();
                },
        };
    }

    // Rows one for one over a list's items, titled by `title`.
    template <typename T>
    static PagedListAdapter* overItems(std::shared_ptr<LibraryBrowser::PagedList<T>> list,
                                       std::function<QString(const T&)> title, QObject* parent = nullptr)
    {
        LibraryBrowser::PagedList<T>* raw = list.get();
        Rows rows{
            .count = [raw] { return raw->items().size(); },
            .id = [raw](qsizetype row) { return raw->items().at(row).id.description(); },
            .title = [raw, title](qsizetype row) { return title(raw->items().at(row)); },
            .pagingID = [raw](qsizetype row) { return raw->items().at(row).id; },
            .fingerprint = {},
            .find = [raw](const QString& id) { return raw->indexOf(mediaID(id)); },
            .data = {},
        };
        return new PagedListAdapter(list, std::move(rows), Mapping::itemsOneForOne, pagingOf(list), parent);
    }

    // The media id of a text written by MediaID::description(); an empty raw value when the
    // kind word is unknown (such an id is in no list).
    static MusicBackendKit::MediaID mediaID(const QString& description);

    const LibraryBrowser::PagedListBase& list() const { return *list_; }
    const std::shared_ptr<LibraryBrowser::PagedListBase>& sharedList() const { return list_; }
    // Rows without the footer.
    int rowsShown() const { return int(count_); }
    int footerRow() const { return int(count_); }
    bool isFooter(int row) const { return row == int(count_); }
    // The first row with that id.
    std::optional<int> rowOf(const QString& id) const;
    QString idOf(int row) const;
    MusicBackendKit::MediaID pagingID(int row) const { return rows_.pagingID(row); }
    // The prefetch trigger for a row that came into view; nothing for the footer.
    void rowEntered(int row);
    // The failure placeholder's Retry: the first page again.
    void reload() { paging_.reload(); }
    // The footer's Retry: the same next page again.
    void retryLoadMore() { paging_.retryLoadMore(); }
    // Rows that may be selected (every row without a rule); group headers answer false.
    void setSelectable(std::function<bool(int row)> selectable) { selectable_ = std::move(selectable); }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void appended(qsizetype first, qsizetype count);
    void inserted(qsizetype index);
    // A removal: announced while the list still holds the record, done once it has gone.
    void aboutToRemove(qsizetype index);
    void removed(qsizetype index);
    void replaced(qsizetype index);
    void reset();
    void recompute();
    QString fingerprintOf(qsizetype row) const;

    std::shared_ptr<LibraryBrowser::PagedListBase> list_;
    Rows rows_;
    Mapping mapping_;
    Paging paging_;
    qsizetype count_ = 0;
    std::function<bool(int row)> selectable_;
    // Derived rows: the ids and fingerprints shown.
    QStringList ids_;
    QStringList fingerprints_;
};

} // namespace Tavlen
