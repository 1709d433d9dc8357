/*
 * Adapts the browser model's item list into a Qt list model for the grid. rows_ is the row count
 * the views have been told about, and rowOfID_ maps each record id to its row. Both are rewritten
 * inside the begin/end pairs for appends, removals and resets, so views never see them out of step
 * with the signals. data reads straight from the browser model's items and returns nothing for
 * rows beyond either count. A change of the current skin becomes a dataChanged of CurrentRole for
 * the previous row and the new one.
 */
#include "SkinGridModel.h"

#include "Widgets/LibraryListView.h"
#include "Widgets/PlainMarkup.h"
#include "SkinBrowser/SkinBrowserModel.h"

#include <QAccessible>
#include <QStringList>

namespace Tavlen {

using SkinLibrary::SkinStatus;

SkinGridModel::SkinGridModel(SkinBrowser::SkinBrowserModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model), current_(model.currentSkinID())
{
    // Set before the connects, so the first row count matches the list that is already loaded.
    rows_ = int(model_.items().size());
    rebuildRows();
    connect(&model_, &SkinBrowser::SkinBrowserModel::itemsReset, this, &SkinGridModel::reset);
    connect(&model_, &SkinBrowser::SkinBrowserModel::itemsAppended, this, [this](qsizetype first, qsizetype count) {
        if (count <= 0)
            return;
        // Example: first 40 and count 20 announce rows 40..59.
        beginInsertRows({}, int(first), int(first + count - 1));
        rows_ = int(model_.items().size());
        // The bound on items().size() skips ids for any rows in the announced range that lie
        // beyond the list.
        for (qsizetype row = first; row < first + count && row < model_.items().size(); ++row)
            rowOfID_.insert(model_.items().at(row).id, int(row));
        endInsertRows();
    });
    connect(&model_, &SkinBrowser::SkinBrowserModel::itemsRemoved, this, [this](qsizetype first, qsizetype count) {
        // A removal that is empty or reaches past the known rows cannot be expressed as one
        // removal, so the model resets instead.
        if (count <= 0 || first + count > rows_)
            return reset();
        beginRemoveRows({}, int(first), int(first + count - 1));
        rows_ -= int(count);
        // The rows after the removed range shift up, so the whole id map is rebuilt rather than
        // patched.
        rebuildRows();
        endRemoveRows();
    });
    connect(&model_, &SkinBrowser::SkinBrowserModel::currentSkinIDChanged, this, &SkinGridModel::currentChanged);
}

void SkinGridModel::reset()
{
    beginResetModel();
    rows_ = int(model_.items().size());
    rebuildRows();
    endResetModel();
}

void SkinGridModel::rebuildRows()
{
    rowOfID_.clear();
    const auto& items = model_.items();
    for (int row = 0; row < items.size(); ++row)
        rowOfID_.insert(items.at(row).id, row);
}

void SkinGridModel::currentChanged()
{
    // Both the old row and the new row are refreshed; touchID ignores none and ids no longer in
    // the grid.
    const std::optional<qint64> before = current_;
    current_ = model_.currentSkinID();
    touchID(before);
    touchID(current_);
}

void SkinGridModel::touchID(std::optional<qint64> id)
{
    if (!id)
        return;
    const auto found = rowOfID_.constFind(*id);
    // An id mapped to a row not yet announced (at or above rows_) is skipped, so dataChanged never
    // names a row the view does not have.
    if (found == rowOfID_.constEnd() || *found >= rows_)
        return;
    const QModelIndex at = index(*found);
    Q_EMIT dataChanged(at, at, {CurrentRole});
}

std::optional<SkinLibrary::SkinRecord> SkinGridModel::record(int row) const
{
    // Both rows_ and the list size are checked, because the two agree only once each change's
    // handler has run.
    if (row < 0 || row >= rows_ || row >= model_.items().size())
        return std::nullopt;
    return model_.items().at(row);
}

int SkinGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant SkinGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_ || index.row() >= model_.items().size())
        return {};
    const SkinLibrary::SkinRecord& record = model_.items().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return record.name;
    case StatusSymbolRole:
        return record.status == SkinStatus::partial  ? QStringLiteral("exclamationmark.triangle")
               : record.status == SkinStatus::failed ? QStringLiteral("xmark.octagon")
                                                     : QString();
    case FileCountRole:
        return record.fileCount >= 2 ? QString::number(record.fileCount) : QString();
    case CurrentRole:
        // This compares against the model's live currentSkinID rather than current_.
        return model_.currentSkinID() && *model_.currentSkinID() == record.id;
    case EnabledRole:
        return SkinBrowser::SkinBrowserModel::canApply(record);
    case OpacityRole:
        return record.status == SkinStatus::failed ? 0.5 : 1.0;
    case WarningsTextRole:
        // An ok record reports no warnings text even when its list has entries.
        return record.status == SkinStatus::ok ? QString() : record.warnings.join(QLatin1Char('\n'));
    case Qt::ToolTipRole: {
        if (record.status == SkinStatus::ok || record.warnings.isEmpty())
            return {};
        return PlainMarkup::from(record.warnings.join(QLatin1Char('\n')));
    }
    case IdentifierRole:
        return QStringLiteral("skins.cell");
    case LibraryListView::AccessibleRoleRole:
        return int(QAccessible::Button);
    case IdRole:
        return record.id;
    case ImageKeyRole:
        // Example: id 12 with hash h gives "12:h"; a changed hash for the same id yields a
        // different key.
        return QString::number(record.id) + QLatin1Char(':') + record.hash;
    case WantsImageRole:
        return record.status != SkinStatus::failed;
    default:
        return {};
    }
}

} // namespace Tavlen
