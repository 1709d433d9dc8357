// The library window's banner while no Music Assistant server is reachable: "No Music Assistant
// server reachable on this network." and "Find Servers on This Network" ("library.findServers").
// The first press makes the banner a user of the discovery (start()); later presses search
// again. Once started it lists the configured servers the discovery found at a new address, each
// with the settings' proposal and its two actions (use the new address, keep the current one),
// then the offers, each with "Add…" (add the server, recompute the offers, open Settings on the
// tab last used), or "No servers found." after a search found neither.
//
//   idle ──press: start()──► searching ──search ends──► done ──press: searchAgain()──► searching
//     ▲                       (waiting: started, no search finished yet)
//     └── goes away (non-spontaneous hide, or destroyed): stop() once when started
//
// A banner shown again after it went away starts idle.
//
// Main thread. The models outlive the banner.
#pragma once

#include "Settings/SettingsRules.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace MusicAssistantKit {
class MusicAssistantDiscoveryModel;
class MusicAssistantSettingsModel;
}

namespace Tavlen {

class ProgressView;

class LibraryDiscoveryBanner final : public QWidget {
    Q_OBJECT

public:
    LibraryDiscoveryBanner(MusicAssistantKit::MusicAssistantDiscoveryModel& discovery,
                           MusicAssistantKit::MusicAssistantSettingsModel& settings, std::function<void()> openSettings,
                           QWidget* parent = nullptr);
    ~LibraryDiscoveryBanner() override;

    bool isStarted() const { return started_; }
    SettingsRules::BannerState state() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void press();
    void goAway();
    void redraw();
    void rebuildRows();

    MusicAssistantKit::MusicAssistantDiscoveryModel& discovery_;
    MusicAssistantKit::MusicAssistantSettingsModel& settings_;
    std::function<void()> openSettings_;
    bool started_ = false;

    ProgressView* spinner_;
    QPushButton* find_;
    QWidget* rows_;
    QLabel* noneFound_;
};

} // namespace Tavlen
