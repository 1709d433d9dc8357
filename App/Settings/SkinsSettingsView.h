// The Settings window's Skins tab: the skins folder, the state of its index (counts, statuses,
// the last pass, a running pass's progress, the last error), the commands Choose…, Scan, Rescan
// All, Cancel and the two-step Reset Index…, and the Skin Museum's NSFW preference
// ("museumShowsNSFW", off unless stored true). Apart from the reset confirmation, which lives
// and dies with the view, every value and command belongs to the skin library controller.
//
// Main thread. The controller and the defaults outlive the view.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace Support {
class Defaults;
}

namespace Tavlen {

class PathLabel;
class ProgressView;
class SettingsSection;
class SkinLibraryModel;

class SkinsSettingsView final : public QWidget {
    Q_OBJECT

public:
    SkinsSettingsView(SkinLibraryModel& model, Support::Defaults& defaults, QWidget* parent = nullptr);

    bool isConfirmingReset() const { return confirmingReset_; }

private:
    void redraw();
    void setConfirmingReset(bool confirming);

    SkinLibraryModel& model_;
    Support::Defaults& defaults_;
    bool confirmingReset_ = false;

    PathLabel* folder_;
    QLabel* counts_;
    QLabel* status_;
    QWidget* lastScanRow_;
    QLabel* lastScan_;
    QProgressBar* bar_;
    ProgressView* spinner_;
    QLabel* progressText_;
    QPushButton* scan_;
    QPushButton* rescanAll_;
    QPushButton* cancel_;
    QPushButton* resetIndex_;
    QLabel* confirmText_;
    QPushButton* reset_;
    QPushButton* keep_;
    QLabel* error_;
    SettingsSection* museum_;
    QCheckBox* nsfw_;
};

} // namespace Tavlen
