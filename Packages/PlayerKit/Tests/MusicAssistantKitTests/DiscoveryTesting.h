// Small builders shared by the discovery and selection tests: configurations, candidates, and
// stepping the manual clock with the resumptions it queues.
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"

#include "Support/ManualClock.h"

#include "TestSupport/RunTask.h"

#include "QtPrinting.h"

#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <optional>

namespace DiscoveryTesting {

inline MusicAssistantKit::MusicAssistantServerConfiguration server(const QString& name, const QString& url,
                                                                   std::optional<QString> serverID,
                                                                   QStringList networks = {})
{
    MusicAssistantKit::MusicAssistantServerConfiguration configuration;
    configuration.id = QUuid::createUuid();
    configuration.name = name;
    configuration.address.baseURL = QUrl(url);
    configuration.address.serverID = std::move(serverID);
    configuration.networks = std::move(networks);
    return configuration;
}

inline MusicAssistantKit::MusicAssistantServerRanking::Candidate byOrder(
    const MusicAssistantKit::MusicAssistantServerConfiguration& configuration)
{
    return {configuration, MusicAssistantKit::MusicAssistantServerRanking::Basis::listOrder()};
}

// Moves the clock and lets every resumption it queued run.
inline void advance(Support::ManualClock& clock, std::chrono::nanoseconds step)
{
    clock.advance(step);
    TestSupport::runPending();
}

} // namespace DiscoveryTesting
