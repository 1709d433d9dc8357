// One WebSocket connection of a Sendspin session, made by a SendspinTransportFactory for one
// connection attempt. The session is its only caller, on the thread the transport lives on
// (the main thread), one send and one receive at a time.
//
// Order: connect() once, then opened(), send() and receive() in any interleaving, close() at any
// time, also more than once. Failures are SendspinError transport values ("URLError -1004",
// "disconnected", …); a cancelled receive ends with Support::CancelledError.
#pragma once

#include "SendspinKit/Transport/SendspinFrame.h"
#include "Support/CancellationToken.h"

#include <QCoroTask>
#include <QString>

namespace SendspinKit {

class SendspinTransport {
public:
    virtual ~SendspinTransport() = default;

    // Starts opening and returns at once; never fails. A server that cannot be reached shows
    // up as a failure of the first send or receive.
    virtual void connect() = 0;
    // Returns once the opening handshake has completed, so that a caller can decide what to send
    // while nothing has been sent yet. Throws the SendspinError a send would: the opening failed
    // or timed out, or close() came first.
    virtual QCoro::Task<void> opened() = 0;
    // Sends one text message, once the socket is open. Throws SendspinError.
    virtual QCoro::Task<void> send(QString text) = 0;
    // The next incoming frame, in arrival order. Once the socket has ended by the peer's close,
    // every further receive gives that closed frame again; an end without one throws
    // SendspinError. A cancelled `token` closes the socket with 1000 and ends with
    // Support::CancelledError.
    virtual QCoro::Task<SendspinFrame> receive(Support::CancellationToken token) = 0;
    // Starts the closing handshake with `code` (no reason) and returns at once; never fails. A
    // socket still opening is dropped instead: nothing goes out on it.
    virtual QCoro::Task<void> close(int code) = 0;
};

} // namespace SendspinKit
