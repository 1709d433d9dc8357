// The Music Assistant settings model as the player model's MusicAssistantSettingsPort. The model
// itself is handed out too: the Settings window draws it.
#pragma once

#include "Ports/MusicAssistantSettingsPort.h"

#include <memory>

namespace MusicAssistantKit {
class MusicAssistantSettingsModel;
}

namespace Tavlen {

class MusicAssistantSettingsAdapter final : public MusicAssistantSettingsPort {
public:
    explicit MusicAssistantSettingsAdapter(std::shared_ptr<MusicAssistantKit::MusicAssistantSettingsModel> model);

    const std::shared_ptr<MusicAssistantKit::MusicAssistantSettingsModel>& model() const { return model_; }

    // MusicAssistantSettingsPort
    void setOnServersChanged(std::function<void()> callback) override;
    void adoptDiscoveredAddress(const QUrl& url, const QUuid& configurationID, const QString& serverID) override;

private:
    std::shared_ptr<MusicAssistantKit::MusicAssistantSettingsModel> model_;
};

} // namespace Tavlen
