// The production API transports with a switch that keeps the server's pongs from the client: a
// link that no longer answers while its socket stays open, as one does after the machine slept
// and woke on another network. Frames, failures, sends and closes pass as they come.
#pragma once

#include "MusicAssistantKit/Transport/MAWebSocketTransportFactory.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace NetworkTestSupport {

class HeldPongTransportFactory final : public MusicAssistantKit::MAWebSocketTransportFactory {
public:
    HeldPongTransportFactory();
    ~HeldPongTransportFactory() override;

    // While on, each pong the server sends waits here instead of reaching the client.
    void holdPongs(bool on) { state_->holding = on; }
    // Hands the pongs held so far to the client, in order; the hold stays as it is.
    void deliverHeldPongs();
    // Pings the client sent, and pongs the server sent back (held or not), over every
    // transport made here.
    int pings() const { return state_->pings; }
    int pongs() const { return state_->pongs; }

    std::unique_ptr<MusicAssistantKit::MAWebSocketTransport> makeTransport(const QUrl& baseURL) override;

private:
    class Transport;
    struct State {
        bool holding = false;
        int pings = 0;
        int pongs = 0;
        QList<QPointer<Transport>> transports;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
    MusicAssistantKit::URLSessionWebSocketTransportFactory real_;
};

} // namespace NetworkTestSupport
