// This Mac's Sendspin player as the SendspinPlayerPort of the player model and the Sendspin
// controller: every member forwarded, the player's status signal passed on. The player (and its
// local Player, whose stream output rate is read) must outlive the adapter.
#pragma once

#include "Ports/SendspinPlayerPort.h"

namespace Tavlen {

class SendspinPlayerPortAdapter final : public SendspinPlayerPort {
    Q_OBJECT

public:
    explicit SendspinPlayerPortAdapter(SendspinPlayback::SendspinPlayer& player, QObject* parent = nullptr);

    // SendspinPlayerPort
    bool isStreaming() const override;
    Status status() const override;
    void start(const SendspinKit::SendspinConnectionConfiguration& configuration) override;
    QCoro::Task<void> stop(SendspinKit::SendspinGoodbyeReason reason) override;
    double streamOutputSampleRate() const override;
    void setOnStreamStarted(std::function<void()> callback) override;
    void setOnStreamStopped(std::function<void()> callback) override;
    void setOnStreamPreempted(std::function<void()> callback) override;

private:
    SendspinPlayback::SendspinPlayer& player_;
};

} // namespace Tavlen
