// The Settings window's Library tab: which library source the library window browses (with the
// reason another one is in use and "Retry Now"), the music folder (choose, clear) and its index
// (status, "Reindex", the last error). It decides nothing: every text, visibility and enabling
// is read from the folder settings model, the source and fallback controllers and the server
// selection, and every control calls one of their operations.
//
// "Clear" on a folder that holds an index first asks, window-modal: "Clear" in the question
// clears, "Cancel" (and Esc) changes nothing. A folder without an index clears at once.
//
// The source labels call each source's isConfigured() again on show, on the models' change
// signals and on any change of the stored settings, coalesced to one refresh per turn of the
// event loop. Coming on screen (not spontaneously) queues model.appeared(); leaving it calls
// model.disappeared(); the two stay paired.
//
// Main thread. The models, the panel service and the defaults outlive the view.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace FolderBackendKit {
class FolderSettingsModel;
}
namespace LibraryBrowser {
class LibraryFallbackController;
class LibrarySourceController;
}
namespace MusicAssistantKit {
class MusicAssistantSelectionController;
}
namespace Support {
class Defaults;
}

namespace Tavlen {

class PanelService;
class PathLabel;
class ProgressView;

class LibrarySettingsView final : public QWidget {
    Q_OBJECT

public:
    // `selection` may be null: then there is never a reason line.
    LibrarySettingsView(FolderBackendKit::FolderSettingsModel& model, LibraryBrowser::LibrarySourceController& sources,
                        LibraryBrowser::LibraryFallbackController& fallback,
                        MusicAssistantKit::MusicAssistantSelectionController* selection, PanelService& panels,
                        Support::Defaults& defaults, QWidget* parent = nullptr);
    ~LibrarySettingsView() override;

    // "Choose…": the folder panel at the current folder, then choose() with a chosen path.
    void chooseFolder();
    // "Clear": clear() at once, or the question first when the folder holds an index.
    void clearFolder();
    // The open question of "Clear"; null when none is open.
    QMessageBox* clearConfirmation() const { return clearConfirmation_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildSourceSection();
    void buildFolderSection();
    void buildIndexSection();
    void redrawSources();
    void redrawFolder();
    void scheduleLabels();
    void refreshLabels();
    void leave();
    void askToClear();

    FolderBackendKit::FolderSettingsModel& model_;
    LibraryBrowser::LibrarySourceController& sources_;
    LibraryBrowser::LibraryFallbackController& fallback_;
    QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection_;
    PanelService& panels_;
    Support::Defaults& defaults_;

    bool shown_ = false;
    bool appeared_ = false;
    bool labelsPending_ = false;

    QWidget* picker_ = nullptr;
    QButtonGroup* pickerGroup_ = nullptr;
    QLabel* reason_ = nullptr;
    QWidget* summaryRow_ = nullptr;
    QLabel* summary_ = nullptr;
    PathLabel* folder_ = nullptr;
    QPushButton* clear_ = nullptr;
    QLabel* status_ = nullptr;
    ProgressView* indexing_ = nullptr;
    QPushButton* reindex_ = nullptr;
    QLabel* error_ = nullptr;
    QPointer<QMessageBox> clearConfirmation_;
};

} // namespace Tavlen
