// The Music Assistant backend's own operations for tests, beside the fixture's "musicAssistant"
// FakeMusicBackend (which answers the contract calls): connection-state and activity streams the
// test pushes into (each new state stream starts with the current state), a scripted endpoint
// and probe, and a log of calls, also appended to the shared log when one is set.
#pragma once

#include "MusicBackendKitTestSupport/SharedCallLog.h"
#include "Ports/MusicAssistantPort.h"
#include "Support/CancelledError.h"

#include <QStringList>

#include <exception>
#include <memory>

namespace TavlenTestSupport {

class FakeMusicAssistantPort final : public Tavlen::MusicAssistantPort {
public:
    using ConnectionState = MusicAssistantKit::ConnectionState;
    using Activity = QList<MusicBackendKit::OutputActivity>;

    ~FakeMusicAssistantPort() override
    {
        for (const auto& sender : std::as_const(stateSenders_))
            sender.finish();
        for (const auto& sender : std::as_const(activitySenders_))
            sender.finish();
    }

    // What the fake answers.
    bool connected = false;
    std::optional<MusicAssistantKit::MusicAssistantSendspinEndpoint> endpoint;
    std::exception_ptr probeError;
    ConnectionState current = ConnectionState::disconnected();
    // Calls as "probe", "connectionStates", "playbackActivity", "sendspinEndpoint",
    // "setLocalSendspinClientID <id or none>".
    QStringList calls;
    std::shared_ptr<MusicBackendKitTestSupport::SharedCallLog> sharedLog;

    // Sets the current state and delivers it to every open state stream.
    void pushState(const ConnectionState& state)
    {
        current = state;
        for (const auto& sender : std::as_const(stateSenders_))
            sender.push(state);
    }
    void finishStates()
    {
        for (const auto& sender : std::as_const(stateSenders_))
            sender.finish();
        stateSenders_.clear();
    }
    void pushActivity(const Activity& list)
    {
        for (const auto& sender : std::as_const(activitySenders_))
            sender.push(list);
    }
    void finishActivity()
    {
        for (const auto& sender : std::as_const(activitySenders_))
            sender.finish();
        activitySenders_.clear();
    }

    // MusicAssistantPort
    bool isConnected() const override { return connected; }
    QCoro::Task<void> probe(Support::CancellationToken token) override
    {
        log(QStringLiteral("probe"));
        if (token.isCancelled())
            throw Support::CancelledError();
        if (probeError)
            std::rethrow_exception(probeError);
        co_return;
    }
    Support::Channel<ConnectionState> connectionStates() override
    {
        log(QStringLiteral("connectionStates"));
        auto [channel, sender] = Support::Channel<ConnectionState>::make(Support::ChannelBuffering::unbounded());
        sender.push(current);
        stateSenders_.append(std::move(sender));
        return std::move(channel);
    }
    Support::Channel<Activity> playbackActivity() override
    {
        log(QStringLiteral("playbackActivity"));
        auto [channel, sender] = Support::Channel<Activity>::make(Support::ChannelBuffering::unbounded());
        activitySenders_.append(std::move(sender));
        return std::move(channel);
    }
    std::optional<MusicAssistantKit::MusicAssistantSendspinEndpoint> sendspinEndpoint() const override
    {
        return endpoint;
    }
    void setLocalSendspinClientID(std::optional<QString> id) override
    {
        log(QStringLiteral("setLocalSendspinClientID ") + id.value_or(QStringLiteral("none")));
    }

private:
    void log(const QString& line)
    {
        calls << line;
        if (sharedLog)
            sharedLog->append(QStringLiteral("musicAssistantPort"), line.section(QLatin1Char(' '), 0, 0),
                              line.section(QLatin1Char(' '), 1).isEmpty()
                                  ? QStringList()
                                  : QStringList{line.section(QLatin1Char(' '), 1)});
    }

    QList<Support::ChannelSender<ConnectionState>> stateSenders_;
    QList<Support::ChannelSender<Activity>> activitySenders_;
};

} // namespace TavlenTestSupport
