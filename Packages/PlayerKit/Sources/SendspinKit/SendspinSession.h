// One player connection to a Sendspin endpoint, with reconnects. For now it keeps what it is
// made with and its initial player state (volume 100, not muted, not available); start() opens
// no connection yet and the event stream stays silent until it ends with the session.
#pragma once

#include "SendspinKit/SendspinConnectionConfiguration.h"
#include "SendspinKit/SendspinReconnectPolicy.h"
#include "SendspinKit/SendspinSessionDriving.h"

#include <memory>
#include <optional>

namespace Support {
class Sleeper;
}

namespace SendspinKit {

class SendspinClock;
class SendspinTransportFactory;

class SendspinSession final : public SendspinSessionDriving {
public:
    // `sleeper` must outlive the session.
    SendspinSession(SendspinConnectionConfiguration configuration,
                    std::shared_ptr<SendspinTransportFactory> transports,
                    std::shared_ptr<SendspinClock> clock, Support::Sleeper& sleeper,
                    SendspinReconnectPolicy reconnect);
    ~SendspinSession() override;

    const SendspinConnectionConfiguration& configuration() const { return configuration_; }
    const std::shared_ptr<SendspinTransportFactory>& transports() const { return transports_; }
    const std::shared_ptr<SendspinClock>& clock() const { return clock_; }
    Support::Sleeper& sleeper() const { return sleeper_; }
    const SendspinReconnectPolicy& reconnect() const { return reconnect_; }
    int volume() const { return volume_; }
    bool isMuted() const { return muted_; }
    bool isAvailable() const { return available_; }

    // SendspinSessionDriving
    Support::Channel<SendspinEvent> events() override;
    QCoro::Task<void> start() override;
    QCoro::Task<void> stop(SendspinGoodbyeReason reason) override;
    QCoro::Task<void> report(int volume, bool muted) override;

private:
    SendspinConnectionConfiguration configuration_;
    std::shared_ptr<SendspinTransportFactory> transports_;
    std::shared_ptr<SendspinClock> clock_;
    Support::Sleeper& sleeper_;
    SendspinReconnectPolicy reconnect_;
    int volume_ = 100;
    bool muted_ = false;
    bool available_ = false;
    std::optional<Support::ChannelSender<SendspinEvent>> events_;
};

} // namespace SendspinKit
