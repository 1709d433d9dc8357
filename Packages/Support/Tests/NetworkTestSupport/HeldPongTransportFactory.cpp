/*
 * Wraps each transport made by the real URL-session factory in a Transport that passes frames,
 * failures, sends, closes and aborts straight through. It counts pings and pongs in a State shared
 * by the factory and every wrapper. While holding is on, a wrapper counts arriving pongs instead
 * of emitting them. The factory keeps a QPointer to each wrapper, so deliverHeldPongs reaches the
 * wrappers still alive and skips any already destroyed.
 */
#include "NetworkTestSupport/HeldPongTransportFactory.h"

#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/Transport/MAWebSocketFrame.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransport.h"

#include <utility>

namespace NetworkTestSupport {

using MusicAssistantKit::MAWebSocketFrame;
using MusicAssistantKit::MAWebSocketTransport;
using MusicAssistantKit::MusicAssistantError;

// One production transport whose pongs go through the factory's switch.
class HeldPongTransportFactory::Transport final : public MAWebSocketTransport {
public:
    // The connections use this wrapper as their context, so Qt drops them when the wrapper is
    // destroyed; the owned real transport goes with it.
    Transport(std::unique_ptr<MAWebSocketTransport> real, std::shared_ptr<State> state)
        : real_(std::move(real)), state_(std::move(state))
    {
        QObject::connect(real_.get(), &MAWebSocketTransport::frameReceived, this,
                         [this](const MAWebSocketFrame& frame) { Q_EMIT frameReceived(frame); });
        QObject::connect(real_.get(), &MAWebSocketTransport::failed, this,
                         [this](const MusicAssistantError& error) { Q_EMIT failed(error); });
        // Every pong is counted in the shared total, held or not; the held count is per wrapper,
        // so released pongs come out of the transport that received them.
        QObject::connect(real_.get(), &MAWebSocketTransport::pongReceived, this, [this] {
            ++state_->pongs;
            if (state_->holding)
                ++heldPongs_;
            else
                Q_EMIT pongReceived();
        });
    }

    // Pongs carry no payload, so releasing them is one pongReceived per held pong, leaving the
    // count at zero.
    void deliverHeldPongs()
    {
        for (; heldPongs_ > 0; --heldPongs_)
            Q_EMIT pongReceived();
    }

    void connect() override { real_->connect(); }
    void send(const QString& text) override { real_->send(text); }
    void ping() override
    {
        ++state_->pings;
        real_->ping();
    }
    QCoro::Task<void> close(int code) override { return real_->close(code); }
    void abort() override { real_->abort(); }

private:
    std::unique_ptr<MAWebSocketTransport> real_;
    std::shared_ptr<State> state_;
    int heldPongs_ = 0;
};

HeldPongTransportFactory::HeldPongTransportFactory() = default;
HeldPongTransportFactory::~HeldPongTransportFactory() = default;

void HeldPongTransportFactory::deliverHeldPongs()
{
    // std::as_const keeps the range loop from detaching the implicitly shared QList; null entries
    // are wrappers already destroyed.
    for (const QPointer<Transport>& transport : std::as_const(state_->transports))
        if (transport)
            transport->deliverHeldPongs();
}

std::unique_ptr<MAWebSocketTransport> HeldPongTransportFactory::makeTransport(const QUrl& baseURL)
{
    auto transport = std::make_unique<Transport>(real_.makeTransport(baseURL), state_);
    // Drops pointers to destroyed wrappers, so the list holds only live transports plus those
    // destroyed since the last call.
    state_->transports.removeAll(nullptr);
    // The QPointer keeps tracking the wrapper after ownership passes to the caller, and nulls
    // itself when the caller destroys it.
    state_->transports.append(transport.get());
    return transport;
}

} // namespace NetworkTestSupport
