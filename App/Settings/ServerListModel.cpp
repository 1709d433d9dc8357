/*
 * Presents the settings model's servers as a flat list. The rows are keyed by ids_, a copy of the
 * server ids in model order. Every role is read live from the settings model and the selection
 * controller; ids_ decides only the row count and when a reset is needed. serversChanged resets
 * only when membership or order changed, and otherwise repaints like the status, outcome and
 * current-server signals do. Drags and moveRows never move rows here: they ask the settings model
 * to move, and its serversChanged updates the rows.
 */
#include "Settings/ServerListModel.h"

#include "Settings/SettingsRules.h"

#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"

#include <QCoreApplication>
#include <QMimeData>

#include <algorithm>

namespace Tavlen {

ServerListModel::ServerListModel(MusicAssistantKit::MusicAssistantSettingsModel& model,
                                 MusicAssistantKit::MusicAssistantSelectionController* selection, QObject* parent)
    : QAbstractListModel(parent), model_(model), selection_(selection)
{
    for (const auto& server : model_.servers())
        ids_.append(server.id);
    connect(&model_, &MusicAssistantKit::MusicAssistantSettingsModel::serversChanged, this,
            &ServerListModel::serversChanged);
    connect(&model_, &MusicAssistantKit::MusicAssistantSettingsModel::statusChanged, this, &ServerListModel::refreshAll);
    if (selection_) {
        using Controller = MusicAssistantKit::MusicAssistantSelectionController;
        connect(selection_, &Controller::lastOutcomesChanged, this, &ServerListModel::refreshAll);
        // The server in use is not observed: its change comes with the controller's decision.
        connect(selection_, &Controller::currentChanged, this, &ServerListModel::refreshAll);
    }
}

QString ServerListModel::hostLine(const MusicAssistantKit::MusicAssistantServerConfiguration& server)
{
    if (server.hasNoAddress())
        return QCoreApplication::translate("MusicAssistantSettingsView", "No address");
    return server.address.baseURL.host();
}

int ServerListModel::rowOf(const QUuid& id) const
{
    return int(ids_.indexOf(id));
}

QUuid ServerListModel::idAt(int row) const
{
    // Out-of-range rows, including rowOf's -1, map to a null QUuid.
    return row >= 0 && row < ids_.size() ? ids_.at(row) : QUuid();
}

int ServerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ids_.size());
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const
{
    // Rows are read from servers() by position, so the size check turns a row past its end into an
    // empty value rather than an out-of-range access.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QList<MusicAssistantKit::MusicAssistantServerConfiguration>& servers = model_.servers();
    if (index.row() >= servers.size())
        return {};
    const MusicAssistantKit::MusicAssistantServerConfiguration& server = servers.at(index.row());
    // Evaluated only by the dot and tooltip roles; a missing controller or an id without a
    // recorded outcome yields nullopt.
    const auto outcomeOf = [&]() -> std::optional<SettingsRules::ProbeOutcome> {
        if (!selection_)
            return std::nullopt;
        const auto found = selection_->lastOutcomes().constFind(server.id);
        if (found == selection_->lastOutcomes().constEnd())
            return std::nullopt;
        return *found;
    };
    switch (role) {
    case Qt::DisplayRole:
        return SettingsRules::rowTitle(server);
    case Qt::AccessibleTextRole: {
        const QString title = SettingsRules::rowTitle(server);
        // A server just added has a blank title, so assistive text falls back to the host line,
        // which then reads "No address".
        return title.isEmpty() ? hostLine(server) : title;
    }
    case idRole:
        return server.id.toString(QUuid::WithoutBraces);
    case hostRole:
        return hostLine(server);
    case dotRole:
        // A server absent from the status map gets a default-constructed status from value().
        return int(SettingsRules::dotKind(model_.status().value(server.id).kind(), outcomeOf()));
    case Qt::ToolTipRole: {
        const std::optional<QString> tip = SettingsRules::dotToolTip(outcomeOf());
        return tip ? QVariant(*tip) : QVariant();
    }
    case inUseRole:
        return model_.activeID() == server.id;
    default:
        return {};
    }
}

Qt::ItemFlags ServerListModel::flags(const QModelIndex& index) const
{
    // The invalid index is the list's root; accepting drops there is what lets a row land between
    // others, while the items themselves only drag.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QMimeData* ServerListModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // Only the first index travels, as its row number in text, which dropMimeData parses back.
    data->setData(mimeType(), QByteArray::number(indexes.first().row()));
    return data;
}

bool ServerListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int column,
                                      const QModelIndex& parent) const
{
    // Accepts only moves in this model's own format onto the root, in column 0 or with no column
    // (-1).
    return data && data->hasFormat(mimeType()) && action == Qt::MoveAction && column <= 0 && !parent.isValid();
}

bool ServerListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                   const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    bool ok = false;
    const int from = data->data(mimeType()).toInt(&ok);
    if (!ok || from < 0 || from >= ids_.size())
        return false;
    // Row -1 is a drop below the last row and appends; e.g. with 3 servers, -1 gives to = 3, and
    // any larger row is capped at 3 too.
    const int to = row < 0 ? int(ids_.size()) : std::min(row, int(ids_.size()));
    model_.move({from}, to);
    // The view must not remove the dragged row itself: the list has moved it already.
    return false;
}

bool ServerListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                               const QModelIndex& destinationParent, int destinationChild)
{
    // Handles only single-row moves in the flat list; the destination is clamped to 0…size and the
    // settings model performs the move.
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || sourceRow < 0
        || sourceRow >= ids_.size())
        return false;
    model_.move({sourceRow}, std::clamp(destinationChild, 0, int(ids_.size())));
    return true;
}

void ServerListModel::serversChanged()
{
    QList<QUuid> ids;
    for (const auto& server : model_.servers())
        ids.append(server.id);
    // Same ids in the same order means only contents changed, so a repaint replaces a reset, which
    // would clear the view's selection.
    if (ids == ids_) {
        refreshAll();
        return;
    }
    beginResetModel();
    ids_ = std::move(ids);
    endResetModel();
}

void ServerListModel::refreshAll()
{
    // With no rows there is no valid index pair to report.
    if (ids_.isEmpty())
        return;
    // One range over every row and every role, since any server's status, outcome or in-use flag
    // may have changed.
    Q_EMIT dataChanged(index(0), index(int(ids_.size()) - 1));
}

} // namespace Tavlen
