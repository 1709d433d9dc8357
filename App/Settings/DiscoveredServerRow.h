// One Music Assistant server found on the network and not configured yet: its display name over
// its host (caption, secondary; empty without a host) and a button (objectName
// "ma.discovered.add") titled as the caller says, which runs `add`. Used by the discovered
// section of the Music Assistant tab and by the library window's discovery banner.
//
// Main thread.
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredServer.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace Tavlen {

class DiscoveredServerRow final : public QWidget {
    Q_OBJECT

public:
    DiscoveredServerRow(MusicAssistantKit::MusicAssistantDiscoveredServer offer, const QString& action,
                        std::function<void()> add, QWidget* parent = nullptr);

    const MusicAssistantKit::MusicAssistantDiscoveredServer& offer() const { return offer_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* hostLabel() const { return host_; }
    QPushButton* button() const { return button_; }

private:
    MusicAssistantKit::MusicAssistantDiscoveredServer offer_;
    QLabel* name_;
    QLabel* host_;
    QPushButton* button_;
};

} // namespace Tavlen
