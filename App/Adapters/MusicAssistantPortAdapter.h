// The Music Assistant backend as the player model's and the Sendspin controller's
// MusicAssistantPort: the operations beyond the music backend contract, forwarded.
//
// Stand-in: the backend has no playback-activity stream yet (its live watches are being built);
// until it does, playbackActivity() hands out a stream that stays open and never yields, so the
// activity watch waits instead of ending.
#pragma once

#include "Ports/MusicAssistantPort.h"

#include <QList>

#include <memory>

namespace MusicAssistantKit {
class MusicAssistantBackend;
}

namespace Tavlen {

class MusicAssistantPortAdapter final : public MusicAssistantPort {
public:
    explicit MusicAssistantPortAdapter(std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> backend);
    ~MusicAssistantPortAdapter() override;

    // MusicAssistantPort
    bool isConnected() const override;
    QCoro::Task<void> probe(Support::CancellationToken token) override;
    Support::Channel<MusicAssistantKit::ConnectionState> connectionStates() override;
    Support::Channel<QList<MusicBackendKit::OutputActivity>> playbackActivity() override;
    std::optional<MusicAssistantKit::MusicAssistantSendspinEndpoint> sendspinEndpoint() const override;
    void setLocalSendspinClientID(std::optional<QString> id) override;

private:
    std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> backend_;
    QList<Support::ChannelSender<QList<MusicBackendKit::OutputActivity>>> activityStandIns_;
};

} // namespace Tavlen
