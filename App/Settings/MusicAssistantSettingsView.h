// The Settings window's Music Assistant tab: the configured servers (list with status dots and
// the "In Use" badge, add, remove, drag to reorder, proposed address moves), why the automatic
// selection chose its server with "Check Now", the servers found on the network, This Mac as a
// Sendspin player with stop-on-quit, and — while a server is selected — that server's name,
// address, token, connection test and Wi-Fi networks.
//
// Every value comes from the settings model, the selection controller, the discovery model, the
// Sendspin controller or the stored "musicAssistant.stopOnQuit"; every control calls one of their
// operations. Its own state is the Wi-Fi network draft, which lives as long as the view.
//
// Text fields write on textEdited and take the model's value on its change only when it differs,
// so the cursor stays. The address is committed when its editing finishes (Return, or the field
// left), so the server's row follows what was typed. Toggles act on clicked, then show the model's value again. Coming on screen
// (not spontaneously) queues settings.appeared() and discovery.start(); leaving it calls
// settings.disappeared() and discovery.stop(); the pairs stay balanced however often the tab is
// switched, closed and reopened. "Check Now" and "Use Current Network" start tasks that hold only
// the models.
//
// Main thread. The models and the defaults outlive the view; `selection` and `discovery` may be
// null (the tab then has no reason line, and no discovered section).
#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;

namespace MusicAssistantKit {
class MusicAssistantDiscoveryModel;
class MusicAssistantSelectionController;
class MusicAssistantSettingsModel;
}
namespace Support {
class Defaults;
}

namespace Tavlen {

class ProgressView;
class SendspinController;
class ServerListModel;
class SettingsSection;

class MusicAssistantSettingsView final : public QWidget {
    Q_OBJECT

public:
    MusicAssistantSettingsView(MusicAssistantKit::MusicAssistantSettingsModel& model,
                               MusicAssistantKit::MusicAssistantSelectionController* selection,
                               MusicAssistantKit::MusicAssistantDiscoveryModel* discovery, SendspinController& sendspin,
                               Support::Defaults& defaults, QWidget* parent = nullptr);
    ~MusicAssistantSettingsView() override;

    ServerListModel* serverList() const { return servers_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildServers();
    void buildThisMac();
    void buildSelected();
    void buildNetworks();
    void redraw();
    void redrawSelection();
    void fitList();
    void rebuildProposals();
    void rebuildNetworks();
    void addNetworkDraft();
    void leave();

    MusicAssistantKit::MusicAssistantSettingsModel& model_;
    QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection_;
    QPointer<MusicAssistantKit::MusicAssistantDiscoveryModel> discovery_;
    SendspinController& sendspin_;
    Support::Defaults& defaults_;

    bool shown_ = false;
    bool appeared_ = false;
    bool selectingRow_ = false;
    QStringList shownNetworks_;

    ServerListModel* servers_ = nullptr;
    QListView* list_ = nullptr;
    QToolButton* remove_ = nullptr;
    QWidget* proposals_ = nullptr;
    QLabel* reason_ = nullptr;
    ProgressView* resolving_ = nullptr;
    QPushButton* checkNow_ = nullptr;

    QCheckBox* sendspinEnabled_ = nullptr;
    QLabel* sendspinStatus_ = nullptr;
    QCheckBox* stopOnQuit_ = nullptr;

    SettingsSection* selectedSection_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLabel* addressHint_ = nullptr;
    QLineEdit* token_ = nullptr;
    QPushButton* removeToken_ = nullptr;
    QLabel* keychainError_ = nullptr;
    QPushButton* test_ = nullptr;
    ProgressView* testing_ = nullptr;
    QPushButton* cancelTest_ = nullptr;
    QWidget* statusBlock_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* mismatchNote_ = nullptr;
    QPushButton* replace_ = nullptr;
    QLabel* identity_ = nullptr;

    SettingsSection* networksSection_ = nullptr;
    QWidget* networkRows_ = nullptr;
    QLineEdit* networkDraft_ = nullptr;
    QPushButton* addNetwork_ = nullptr;
    QLabel* wifiHint_ = nullptr;
};

} // namespace Tavlen
