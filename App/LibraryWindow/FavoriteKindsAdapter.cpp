/*
 * Presents the fixed set of FavoriteKind cases as a flat list model. The static helpers map a kind
 * to its title, symbol, identifier and row. data() answers each role from those helpers and from
 * the counts hash, which setCounts replaces as a whole. rowOf() returns the kind's Value number,
 * while data() reads allCases().at(row). The two agree only while allCases() lists the kinds in
 * the order of their Value numbers.
 */
#include "FavoriteKindsAdapter.h"

#include "Widgets/SymbolIcon.h"

namespace Tavlen {

using LibraryBrowser::FavoriteKind;

FavoriteKindsAdapter::FavoriteKindsAdapter(QObject* parent) : QAbstractListModel(parent) {}

QString FavoriteKindsAdapter::title(FavoriteKind kind)
{
    switch (kind) {
    case FavoriteKind::tracks: return tr("Tracks");
    case FavoriteKind::albums: return tr("Albums");
    case FavoriteKind::artists: return tr("Artists");
    case FavoriteKind::playlists: return tr("Playlists");
    case FavoriteKind::radios: return tr("Radio");
    }
    // This line is reached only for a value outside the listed cases, and it returns an empty
    // title.
    return {};
}

QString FavoriteKindsAdapter::symbol(FavoriteKind kind)
{
    switch (kind) {
    case FavoriteKind::tracks: return QStringLiteral("music.note");
    case FavoriteKind::albums: return QStringLiteral("square.stack");
    case FavoriteKind::artists: return QStringLiteral("music.mic");
    case FavoriteKind::playlists: return QStringLiteral("music.note.list");
    case FavoriteKind::radios: return QStringLiteral("antenna.radiowaves.left.and.right");
    }
    return {};
}

QString FavoriteKindsAdapter::identifier(FavoriteKind kind)
{
    // The identifier is the fixed prefix followed by the kind's raw value, which is used
    // unchanged.
    return QStringLiteral("library.favorites.") + kind.rawValue();
}

int FavoriteKindsAdapter::rowOf(FavoriteKind kind)
{
    return static_cast<int>(FavoriteKind::Value(kind));
}

void FavoriteKindsAdapter::setCounts(const QHash<FavoriteKind, qint64>& counts)
{
    // Equal counts emit nothing, so a refresh that changes nothing causes no repaint.
    if (counts == counts_)
        return;
    counts_ = counts;
    // Every row is reported as changed, but only for the count and description roles. The rows
    // themselves never change, and any count may have moved.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {CountRole, Qt::AccessibleDescriptionRole});
}

int FavoriteKindsAdapter::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(FavoriteKind::allCases().size());
}

QVariant FavoriteKindsAdapter::data(const QModelIndex& index, int role) const
{
    // checkIndex rejects indexes that are out of range or have a parent, which keeps the at()
    // below in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FavoriteKind kind = FavoriteKind::allCases().at(size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return title(kind);
    case Qt::DecorationRole:
        return SymbolIcon::icon(symbol(kind));
    case SymbolRole:
        return SymbolIcon::resolvedName(symbol(kind));
    case IdentifierRole:
        return identifier(kind);
    case CountRole:
    case Qt::AccessibleDescriptionRole:
        // A kind that is missing from the hash yields an invalid variant, and the count delegate
        // then draws nothing. For a count of 12, CountRole gives qint64 12 and
        // AccessibleDescriptionRole gives "12".
        if (const auto found = counts_.constFind(kind); found != counts_.constEnd())
            return role == CountRole ? QVariant::fromValue(*found) : QVariant(QString::number(*found));
        return {};
    case KindRole:
        return static_cast<int>(FavoriteKind::Value(kind));
    default:
        return {};
    }
}

} // namespace Tavlen
