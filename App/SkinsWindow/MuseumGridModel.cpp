/*
 * Adapts MuseumBrowserModel's item list into a flat list model whose rows follow items() in order.
 * rows_ holds the count the views were last told about, and rowsOfMD5_ maps each MD5 to every row
 * that carries it, so that a change to one MD5's download or downloaded entry becomes dataChanged
 * on exactly those rows. A reset rebuilds both from scratch, and an append extends them inside
 * beginInsertRows/endInsertRows. data() works out every role at call time from the item and the
 * browser's downloads() and downloaded() maps, so nothing per row is cached except the MD5 index.
 */
#include "MuseumGridModel.h"

#include "Widgets/LibraryListView.h"
#include "Widgets/PlainMarkup.h"
#include "SkinBrowser/MuseumBrowserModel.h"

namespace Tavlen {

using SkinBrowser::MuseumDownloadState;

MuseumGridModel::MuseumGridModel(SkinBrowser::MuseumBrowserModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model)
{
    // The count and index are filled before any signal is connected, so the first rowCount()
    // already matches items() without a reset.
    rows_ = int(model_.items().size());
    rebuildRows();
    connect(&model_, &SkinBrowser::MuseumBrowserModel::itemsReset, this, &MuseumGridModel::reset);
    // Announces rows first..first+count-1; for example, first 40 and count 20 announces rows 40 to
    // 59. The loop also stops at items().size(), so a count larger than the list never indexes
    // past its end.
    connect(&model_, &SkinBrowser::MuseumBrowserModel::itemsAppended, this, [this](qsizetype first, qsizetype count) {
        // A zero or negative count would give beginInsertRows an inverted range, so it is dropped.
        if (count <= 0)
            return;
        beginInsertRows({}, int(first), int(first + count - 1));
        rows_ = int(model_.items().size());
        for (qsizetype row = first; row < first + count && row < model_.items().size(); ++row)
            rowsOfMD5_[model_.items().at(row).md5].append(int(row));
        endInsertRows();
    });
    connect(&model_, &SkinBrowser::MuseumBrowserModel::downloadedEntryChanged, this, &MuseumGridModel::touchMD5);
    connect(&model_, &SkinBrowser::MuseumBrowserModel::downloadEntryChanged, this, &MuseumGridModel::touchMD5);
}

void MuseumGridModel::reset()
{
    // rows_ and the MD5 index change only between begin and end, so no view queries with a stale
    // count.
    beginResetModel();
    rows_ = int(model_.items().size());
    rebuildRows();
    endResetModel();
}

void MuseumGridModel::rebuildRows()
{
    // Cleared first because a reset can remove rows, and stale rows would otherwise still receive
    // dataChanged.
    rowsOfMD5_.clear();
    const auto& items = model_.items();
    for (int row = 0; row < items.size(); ++row)
        rowsOfMD5_[items.at(row).md5].append(row);
}

void MuseumGridModel::touchMD5(const QString& md5)
{
    // An unknown MD5 yields an empty list and emits nothing. Each row gets its own signal because
    // rows sharing an MD5 need not be adjacent.
    for (int row : rowsOfMD5_.value(md5)) {
        if (row >= rows_)
            continue;
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at);
    }
}

std::optional<SkinMuseum::MuseumSkin> MuseumGridModel::skin(int row) const
{
    // Checks both rows_ and items().size(), because the items can change before the adapter's
    // count catches up.
    if (row < 0 || row >= rows_ || row >= model_.items().size())
        return std::nullopt;
    return model_.items().at(row);
}

int MuseumGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant MuseumGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_ || index.row() >= model_.items().size())
        return {};
    const SkinMuseum::MuseumSkin& skin = model_.items().at(index.row());
    const auto entry = model_.downloads().constFind(skin.md5);
    const bool hasEntry = entry != model_.downloads().constEnd();
    const bool running = hasEntry && entry->kind == MuseumDownloadState::Kind::running;
    const bool failed = hasEntry && entry->kind == MuseumDownloadState::Kind::failed;
    const bool downloaded = model_.isDownloaded(skin);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case DisplayNameRole:
        return skin.displayName();
    case LibraryListView::AccessibleValueRole:
        return downloaded ? QStringLiteral("Downloaded") : QString();
    case FilenameRole:
        return skin.filename;
    case ActionRole:
        // Running takes priority over failed, and failed over downloaded; a downloaded skin whose
        // new download failed shows "Retry".
        return running ? QString()
               : failed ? QStringLiteral("Retry")
               : downloaded ? QStringLiteral("Apply")
                            : QStringLiteral("Download");
    case RunningRole:
        return running;
    case DownloadedRole:
        return downloaded;
    case LocalPathRole:
        return model_.downloaded().value(skin.md5);
    case TooltipTextRole:
        return failed ? entry->message : skin.filename;
    case Qt::ToolTipRole:
        // The same text as TooltipTextRole, passed through PlainMarkup::from.
        return PlainMarkup::from(failed ? entry->message : skin.filename);
    case CellIdentifierRole:
        return QStringLiteral("skins.museum.cell.") + skin.md5;
    case ActionIdentifierRole:
        return QStringLiteral("skins.museum.action.") + skin.md5;
    case BadgeIdentifierRole:
        return downloaded ? QStringLiteral("skins.museum.downloaded.") + skin.md5 : QString();
    case MD5Role:
    // Rows that share an MD5 therefore share one screenshot key.
    case ImageKeyRole:
        return skin.md5;
    default:
        return {};
    }
}

} // namespace Tavlen
