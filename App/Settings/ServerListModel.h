// The rows of the Music Assistant tab's server list: one per configured server, in the settings
// model's order, with the row's title (SettingsRules::rowTitle), the host line ("No address" for a server just added), the
// status dot (test status first, then the selection's last probe outcome), the dot's tooltip and
// whether the server is the one in use.
//
// The server in use is read from the shared holder, which is not observed. Besides the list, the
// test statuses and the probe outcomes, the rows are therefore also refreshed when the selection
// controller's current server changes: a new decision that moves the server in use without
// changing any outcome (two reachable servers, a Wi-Fi change ranks the other first) would
// otherwise leave "In Use" on the old row.
//
// A drop of a dragged row calls the settings model's move() with the source row and the drop row,
// both counted before the move; the rows then follow the model's serversChanged.
//
// Main thread. The models outlive the list model; `selection` may be null.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QUuid>

namespace MusicAssistantKit {
class MusicAssistantSelectionController;
class MusicAssistantSettingsModel;
struct MusicAssistantServerConfiguration;
}

namespace Tavlen {

class ServerListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        idRole = Qt::UserRole + 1, // QString of the configuration id
        hostRole,                  // the host line
        dotRole,                   // int(StatusDotKind)
        inUseRole,                 // bool
    };

    static QString mimeType() { return QStringLiteral("application/x-co.quorbel.tavlen.server-row"); }

    ServerListModel(MusicAssistantKit::MusicAssistantSettingsModel& model,
                    MusicAssistantKit::MusicAssistantSelectionController* selection, QObject* parent = nullptr);

    // The row of a configuration id; -1 when it is not listed.
    int rowOf(const QUuid& id) const;
    QUuid idAt(int row) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {mimeType()}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    // "No address" for a server just added, else the host of its address.
    static QString hostLine(const MusicAssistantKit::MusicAssistantServerConfiguration& server);
    void serversChanged();
    void refreshAll();

    MusicAssistantKit::MusicAssistantSettingsModel& model_;
    QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection_;
    QList<QUuid> ids_;
};

} // namespace Tavlen
