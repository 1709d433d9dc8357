// One WebSocket text connection to a Music Assistant server, made unconnected by a factory and
// used once. It pushes what happens in order: each received frame (frameReceived), a pong
// (pongReceived) and a failure of the socket, of a send or of a ping, already mapped to the
// client's error (failed). Sends go out in call order.
#pragma once

#include <QCoroTask>
#include <QObject>

namespace MusicAssistantKit {

struct MAWebSocketFrame;
class MusicAssistantError;

class MAWebSocketTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts opening the socket and returns at once; the outcome shows as frames or a failure.
    // Throws MusicAssistantError invalidURL when there is no socket address, or transport(-1022)
    // when the address may not be reached without TLS.
    virtual void connect() = 0;
    // Sends one text message. Throws as connect() does when there is no socket address.
    virtual void send(const QString& text) = 0;
    // Sends a ping; the pong comes as pongReceived. Throws as send() does.
    virtual void ping() = 0;
    // Closes with `code` (callers pass 1000) and completes when the socket has closed. Never
    // throws; does nothing without a socket.
    virtual QCoro::Task<void> close(int code) = 0;
    // Drops the connection at once, without a closing handshake.
    virtual void abort() = 0;

Q_SIGNALS:
    void frameReceived(const MusicAssistantKit::MAWebSocketFrame& frame);
    void pongReceived();
    void failed(const MusicAssistantKit::MusicAssistantError& error);
};

} // namespace MusicAssistantKit
