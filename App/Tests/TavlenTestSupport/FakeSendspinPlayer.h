// This Mac's Sendspin player for tests: logs starts and stops ("start <base URL>",
// "stop <reason>"), keeps the last configuration, a status and streaming flag the test sets, an
// output rate, and the three stream callbacks the test fires. Stops can be gated: a gated stop
// waits until release().
#pragma once

#include "Ports/SendspinPlayerPort.h"
#include "Support/SharedCompletion.h"

#include <QStringList>

#include <optional>

namespace TavlenTestSupport {

class FakeSendspinPlayer final : public Tavlen::SendspinPlayerPort {
    Q_OBJECT

public:
    QStringList calls;
    std::optional<SendspinKit::SendspinConnectionConfiguration> lastConfiguration;
    bool streaming = false;
    double outputSampleRate = 48000.0;
    std::function<void()> onStreamStarted;
    std::function<void()> onStreamStopped;
    std::function<void()> onStreamPreempted;
    // Stops wait here while set.
    std::optional<Support::SharedCompletion<void>> stopGate;
    int stopsFinished = 0;

    void setStatus(Status status)
    {
        if (status == status_)
            return;
        status_ = std::move(status);
        Q_EMIT statusChanged();
    }
    void holdStops() { stopGate.emplace(); }
    void releaseStops()
    {
        if (stopGate)
            stopGate->resolve();
        stopGate.reset();
    }

    // SendspinPlayerPort
    bool isStreaming() const override { return streaming; }
    Status status() const override { return status_; }
    void start(const SendspinKit::SendspinConnectionConfiguration& configuration) override
    {
        calls << QStringLiteral("start ") + configuration.baseURL.toString();
        lastConfiguration = configuration;
        setStatus(Status::connecting());
    }
    QCoro::Task<void> stop(SendspinKit::SendspinGoodbyeReason reason) override
    {
        calls << QStringLiteral("stop ") + SendspinKit::rawValue(reason);
        setStatus(Status::off());
        const std::optional<Support::SharedCompletion<void>> gate = stopGate;
        if (gate) {
            auto waiting = gate->wait();
            co_await std::move(waiting);
        }
        ++stopsFinished;
    }
    double streamOutputSampleRate() const override { return outputSampleRate; }
    void setOnStreamStarted(std::function<void()> callback) override { onStreamStarted = std::move(callback); }
    void setOnStreamStopped(std::function<void()> callback) override { onStreamStopped = std::move(callback); }
    void setOnStreamPreempted(std::function<void()> callback) override { onStreamPreempted = std::move(callback); }

private:
    Status status_ = Status::off();
};

} // namespace TavlenTestSupport
