// The Music Assistant settings for tests: keeps the hook the launch installs and records the
// discovery's reports.
#pragma once

#include "Ports/MusicAssistantSettingsPort.h"

#include <QList>

#include <tuple>

namespace TavlenTestSupport {

class FakeMusicAssistantSettings final : public Tavlen::MusicAssistantSettingsPort {
public:
    std::function<void()> onServersChanged;
    QList<std::tuple<QUrl, QUuid, QString>> adoptions;

    void setOnServersChanged(std::function<void()> callback) override { onServersChanged = std::move(callback); }
    void adoptDiscoveredAddress(const QUrl& url, const QUuid& configurationID, const QString& serverID) override
    {
        adoptions.append({url, configurationID, serverID});
    }
};

} // namespace TavlenTestSupport
