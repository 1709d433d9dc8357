// The Music Assistant backend as the player model's and the Sendspin controller's
// MusicAssistantPort: the operations beyond the music backend contract, forwarded.
#pragma once

#include "Ports/MusicAssistantPort.h"

#include <memory>

namespace MusicAssistantKit {
class MusicAssistantBackend;
}

namespace Tavlen {

class MusicAssistantPortAdapter final : public MusicAssistantPort {
public:
    explicit MusicAssistantPortAdapter(std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> backend);

    // MusicAssistantPort
    bool isConnected() const override;
    QCoro::Task<void> probe(Support::CancellationToken token) override;
    Support::Channel<MusicAssistantKit::ConnectionState> connectionStates() override;
    Support::Channel<QList<MusicBackendKit::OutputActivity>> playbackActivity() override;
    std::optional<MusicAssistantKit::MusicAssistantSendspinEndpoint> sendspinEndpoint() const override;
    void setLocalSendspinClientID(std::optional<QString> id) override;

private:
    std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> backend_;
};

} // namespace Tavlen
