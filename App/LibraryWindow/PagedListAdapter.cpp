/*
 * Presents a LibraryBrowser paged list as a flat Qt list model with one extra footer row after the
 * items. In itemsOneForOne mapping it turns each of the list's item signals into the matching
 * insert, remove, change or reset notification. In derived mapping it keeps its own snapshot of
 * each row's id and fingerprint. On itemsChanged it compares that snapshot with the new rows and
 * chooses between appending rows, per-row dataChanged and a full reset. Titles, ids, extra roles
 * and paging ids come from the Rows callbacks, and rowEntered forwards to Paging's
 * loadMoreIfNeeded.
 */
#include "PagedListAdapter.h"

#include <algorithm>

namespace Tavlen {

PagedListAdapter::PagedListAdapter(std::shared_ptr<LibraryBrowser::PagedListBase> list, Rows rows,
                                   Mapping mapping, Paging paging, QObject* parent)
    : QAbstractListModel(parent), list_(std::move(list)), rows_(std::move(rows)), mapping_(mapping),
      paging_(std::move(paging))
{
    using LibraryBrowser::PagedListBase;
    // One-for-one mapping stores only the count; ids are read from rows_ whenever they are needed.
    if (mapping_ == Mapping::itemsOneForOne) {
        count_ = rows_.count();
        connect(list_.get(), &PagedListBase::itemsAppended, this, &PagedListAdapter::appended);
        connect(list_.get(), &PagedListBase::itemInserted, this, &PagedListAdapter::inserted);
        connect(list_.get(), &PagedListBase::itemAboutToBeRemoved, this, &PagedListAdapter::aboutToRemove);
        connect(list_.get(), &PagedListBase::itemRemoved, this, &PagedListAdapter::removed);
        connect(list_.get(), &PagedListBase::itemReplaced, this, &PagedListAdapter::replaced);
        connect(list_.get(), &PagedListBase::itemsReset, this, &PagedListAdapter::reset);
    } else {
        // Derived mapping takes a snapshot of the ids and fingerprints now, so recompute has
        // something to compare against.
        count_ = rows_.count();
        for (qsizetype row = 0; row < count_; ++row) {
            ids_.append(rows_.id(row));
            fingerprints_.append(fingerprintOf(row));
        }
        connect(list_.get(), &PagedListBase::itemsChanged, this, &PagedListAdapter::recompute);
    }
}

std::optional<int> PagedListAdapter::rowOf(const QString& id) const
{
    // Derived mapping searches its snapshot; otherwise rows_.find is used when given, rejecting a
    // row at or past count_, else each row is scanned in turn.
    if (mapping_ == Mapping::derived) {
        const qsizetype at = ids_.indexOf(id);
        return at < 0 ? std::nullopt : std::optional<int>(int(at));
    }
    if (rows_.find) {
        const auto found = rows_.find(id);
        return found && *found < count_ ? std::optional<int>(int(*found)) : std::nullopt;
    }
    for (qsizetype row = 0; row < count_; ++row) {
        if (rows_.id(row) == id)
            return int(row);
    }
    return std::nullopt;
}

MusicBackendKit::MediaID PagedListAdapter::mediaID(const QString& description)
{
    using MusicBackendKit::MediaKind;
    // Each kind's prefix is taken from a MediaID with an empty value; the first prefix the
    // description starts with gives the kind, and the rest of the description is the value. No
    // match gives a track id with an empty value.
    for (const MediaKind kind :
         {MediaKind::artist, MediaKind::album, MediaKind::track, MediaKind::playlist, MediaKind::radio}) {
        const QString prefix = MusicBackendKit::MediaID(kind, QString()).description();
        if (description.startsWith(prefix))
            return MusicBackendKit::MediaID(kind, description.mid(prefix.size()));
    }
    return MusicBackendKit::MediaID(MediaKind::track, QString());
}

QString PagedListAdapter::idOf(int row) const
{
    if (row < 0 || row >= count_)
        return {};
    return mapping_ == Mapping::derived ? ids_.at(row) : rows_.id(row);
}

void PagedListAdapter::rowEntered(int row)
{
    if (row < 0 || row >= count_ || !paging_.loadMoreIfNeeded)
        return;
    // The row's paging id, not its index, is passed to loadMoreIfNeeded.
    paging_.loadMoreIfNeeded(rows_.pagingID(row));
}

int PagedListAdapter::rowCount(const QModelIndex& parent) const
{
    // There is always one row beyond the items, e.g. 50 items give 51 rows, and isFooter answers
    // for that extra row.
    return parent.isValid() ? 0 : int(count_) + 1;
}

QVariant PagedListAdapter::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    // The footer answers only IsFooterRole; every other role is empty for it.
    if (isFooter(row)) {
        if (role == IsFooterRole)
            return true;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return rows_.title(row);
    case RowIDRole:
        return idOf(row);
    case IsFooterRole:
        return false;
    case FingerprintRole:
        return fingerprintOf(row);
    default:
        // Library rows
        return rows_.data ? rows_.data(row, role) : QVariant();
    }
}

Qt::ItemFlags PagedListAdapter::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The footer, and any row rejected by selectable_, stays enabled but cannot be selected.
    if (isFooter(index.row()) || (selectable_ && !selectable_(index.row())))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void PagedListAdapter::appended(qsizetype first, qsizetype count)
{
    if (count <= 0)
        return;
    // Empty batches returned above, so the range is never empty; e.g. 20 items appended after 40
    // give rows 40 to 59.
    beginInsertRows({}, int(first), int(first + count - 1));
    count_ += count;
    endInsertRows();
}

void PagedListAdapter::inserted(qsizetype index)
{
    beginInsertRows({}, int(index), int(index));
    ++count_;
    endInsertRows();
}

void PagedListAdapter::aboutToRemove(qsizetype index)
{
    // A removal spans two signals: the row is announced here, and count_ drops only in removed(),
    // so views keep seeing the old count in between.
    beginRemoveRows({}, int(index), int(index));
}

void PagedListAdapter::removed(qsizetype)
{
    --count_;
    endRemoveRows();
}

void PagedListAdapter::replaced(qsizetype index)
{
    // A replaced item keeps its row; only its data is announced as changed.
    const QModelIndex changed = this->index(int(index), 0);
    Q_EMIT dataChanged(changed, changed);
}

void PagedListAdapter::reset()
{
    beginResetModel();
    // The count is re-read between begin and end, so views never see the new count before the
    // reset starts.
    count_ = rows_.count();
    endResetModel();
}

void PagedListAdapter::recompute()
{
    const qsizetype count = rows_.count();
    QStringList ids;
    QStringList fingerprints;
    ids.reserve(count);
    fingerprints.reserve(count);
    for (qsizetype row = 0; row < count; ++row) {
        ids.append(rows_.id(row));
        fingerprints.append(fingerprintOf(row));
    }
    const qsizetype shown = ids_.size();
    // The old rows are kept only if the new list is at least as long and starts with the same ids
    // in the same order. For example, a,b becoming a,b,c keeps both rows and appends c, while b,a
    // or a alone resets the model.
    const bool keepsPrefix = count >= shown && std::equal(ids_.cbegin(), ids_.cend(), ids.cbegin());
    if (!keepsPrefix) {
        beginResetModel();
        ids_ = std::move(ids);
        fingerprints_ = std::move(fingerprints);
        count_ = count;
        endResetModel();
        return;
    }
    QList<int> changed;
    // Rows whose id is unchanged but whose fingerprint differs are collected before the snapshot
    // is replaced, then announced after any insertion.
    for (qsizetype row = 0; row < shown; ++row) {
        if (fingerprints_.at(row) != fingerprints.at(row))
            changed.append(int(row));
    }
    fingerprints_ = fingerprints;
    // ids_ and count_ change inside the begin/end pair, so the insertion is reported against the
    // old count.
    if (count > shown) {
        beginInsertRows({}, int(shown), int(count - 1));
        ids_ = std::move(ids);
        count_ = count;
        endInsertRows();
    }
    for (const int row : changed) {
        const QModelIndex at = index(row, 0);
        Q_EMIT dataChanged(at, at);
    }
}

QString PagedListAdapter::fingerprintOf(qsizetype row) const
{
    // Without a fingerprint callback the title is used, so a changed title alone marks the row as
    // changed.
    return rows_.fingerprint ? rows_.fingerprint(row) : rows_.title(row);
}

} // namespace Tavlen
