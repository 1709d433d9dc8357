// The Music Assistant tab's "On This Network" section: the servers the running search found and
// that are not configured, each with "Add" (add it, then recompute the offers), or while there are
// none a status line ("Looking for Music Assistant servers…" with a small indicator, or "No other
// servers found." once the search has finished). It recomputes the offers after every change of
// the configured list (never when first shown), so a server configured by any route leaves them.
// It never starts or stops the search: the tab does.
//
// Main thread. The models outlive the section.
#pragma once

#include <QWidget>

class QLabel;

namespace MusicAssistantKit {
class MusicAssistantDiscoveryModel;
class MusicAssistantSettingsModel;
}

namespace Tavlen {

class ProgressView;
class SettingsSection;

class DiscoveredServersSection final : public QWidget {
    Q_OBJECT

public:
    DiscoveredServersSection(MusicAssistantKit::MusicAssistantDiscoveryModel& discovery,
                             MusicAssistantKit::MusicAssistantSettingsModel& settings, QWidget* parent = nullptr);

private:
    void redraw();
    void rebuildRows();

    MusicAssistantKit::MusicAssistantDiscoveryModel& discovery_;
    MusicAssistantKit::MusicAssistantSettingsModel& settings_;
    SettingsSection* section_;
    ProgressView* looking_;
    QLabel* noneFound_;
    QWidget* rows_;
};

} // namespace Tavlen
