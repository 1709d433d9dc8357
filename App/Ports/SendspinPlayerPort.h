// This Mac's Sendspin player as the player model and the Sendspin controller drive it: start a
// session for a configuration, stop it with a goodbye reason, its status and streaming flag, the
// engine's stream output rate, and the three stream callbacks.
//
// Main thread, every member; the callbacks are called there too.
#pragma once

#include "SendspinKit/Messages/SendspinGoodbyeReason.h"
#include "SendspinKit/SendspinConnectionConfiguration.h"
#include "SendspinPlayback/SendspinPlayer.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace Tavlen {

class SendspinPlayerPort : public QObject {
    Q_OBJECT

public:
    using Status = SendspinPlayback::SendspinPlayer::Status;

    using QObject::QObject;
    ~SendspinPlayerPort() override = default;

    // A Sendspin stream feeds This Mac's engine now.
    virtual bool isStreaming() const = 0;
    virtual Status status() const = 0;
    // Replaces any running session; the status becomes connecting.
    virtual void start(const SendspinKit::SendspinConnectionConfiguration& configuration) = 0;
    // Ends the session and its stream at once; returns after the goodbye has gone out.
    virtual QCoro::Task<void> stop(SendspinKit::SendspinGoodbyeReason reason) = 0;
    // The engine's output rate for a stream, in hertz.
    virtual double streamOutputSampleRate() const = 0;

    virtual void setOnStreamStarted(std::function<void()> callback) = 0;
    virtual void setOnStreamStopped(std::function<void()> callback) = 0;
    virtual void setOnStreamPreempted(std::function<void()> callback) = 0;

Q_SIGNALS:
    void statusChanged();
};

} // namespace Tavlen
