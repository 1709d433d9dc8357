/*
 * Passes the settings port's two calls straight to the shared MusicAssistantSettingsModel:
 * registering the servers-changed callback, and adopting a discovered address for a given
 * configuration and server.
 */
#include "Adapters/MusicAssistantSettingsAdapter.h"

#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"

namespace Tavlen {

MusicAssistantSettingsAdapter::MusicAssistantSettingsAdapter(
    std::shared_ptr<MusicAssistantKit::MusicAssistantSettingsModel> model)
    : model_(std::move(model))
{
}

void MusicAssistantSettingsAdapter::setOnServersChanged(std::function<void()> callback)
{
    model_->setOnServersChanged(std::move(callback));
}

void MusicAssistantSettingsAdapter::adoptDiscoveredAddress(const QUrl& url, const QUuid& configurationID,
                                                           const QString& serverID)
{
    model_->adoptDiscoveredAddress(url, configurationID, serverID);
}

} // namespace Tavlen
