// The sessions of a real Sendspin player in tests: every start makes a scripted session (the
// Sendspin kit's FakeSendspinSession) for the configuration. The calls read as "start <base URL>"
// and "stop <reason>" in order across sessions; the last configuration and session are kept, and
// stops can be held open until released. Must outlive the player it feeds. Main thread.
#pragma once

#include "SendspinKit/SendspinConnectionConfiguration.h"
#include "SendspinKitTestSupport/FakeSendspinSession.h"
#include "SendspinPlayback/SendspinPlayer.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace TavlenTestSupport {

class FakeSendspinSessions {
public:
    // The player's session factory.
    SendspinPlayback::SendspinPlayer::MakeSession factory()
    {
        return [this](const SendspinKit::SendspinConnectionConfiguration& configuration) {
            const QString url = configuration.baseURL.toString();
            journal->append(QStringLiteral("start ") + url);
            lastConfiguration = configuration;
            auto session = std::make_shared<SendspinKitTestSupport::FakeSendspinSession>(url, journal);
            if (holding_)
                session->closeStopGate();
            sessions.append(session);
            return session;
        };
    }

    // "start <base URL>" per session made, "stop <reason>" per stop asked of a session.
    QStringList calls() const
    {
        QStringList result;
        for (const QString& line : std::as_const(*journal)) {
            if (line.startsWith(QStringLiteral("start ")))
                result << line;
            else if (const qsizetype at = line.lastIndexOf(QStringLiteral(" stop ")); at >= 0)
                result << line.mid(at + 1);
        }
        return result;
    }
    // Stops asked of any session that have returned.
    int stopsFinished() const
    {
        int finished = 0;
        for (const auto& session : sessions)
            finished += session->stopsFinished;
        return finished;
    }
    std::shared_ptr<SendspinKitTestSupport::FakeSendspinSession> current() const
    {
        return sessions.isEmpty() ? nullptr : sessions.last();
    }

    // Every stop, of the sessions made and to come, waits until releaseStops().
    void holdStops()
    {
        holding_ = true;
        for (const auto& session : sessions)
            session->closeStopGate();
    }
    void releaseStops()
    {
        holding_ = false;
        for (const auto& session : sessions)
            session->openStopGate();
    }

    const std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    QList<std::shared_ptr<SendspinKitTestSupport::FakeSendspinSession>> sessions;
    std::optional<SendspinKit::SendspinConnectionConfiguration> lastConfiguration;

private:
    bool holding_ = false;
};

} // namespace TavlenTestSupport
