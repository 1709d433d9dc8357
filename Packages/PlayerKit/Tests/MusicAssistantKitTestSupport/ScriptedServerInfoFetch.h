// An "/info" fetch for tests: per URL (by urlKey) an answer, an error, either after a delay on
// the given clock, or silence until cancelled; a URL without a script is refused at once. It
// records every call, the calls still running and the calls that ended by cancellation, so a
// test can check that nothing is still running once a resolution returned.
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantProbe.h"
#include "MusicAssistantKit/Models/MAServerInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
}

namespace MusicAssistantKitTestSupport {

class ScriptedServerInfoFetch {
public:
    // `clock` must outlive every fetch.
    explicit ScriptedServerInfoFetch(Support::Sleeper& clock);

    void answer(const QUrl& url, MusicAssistantKit::MAServerInfo info, std::chrono::nanoseconds delay = {});
    void fail(const QUrl& url, std::exception_ptr error, std::chrono::nanoseconds delay = {});
    // A refused connection (MusicAssistantError transport, "cannot connect to host").
    void refuse(const QUrl& url, std::chrono::nanoseconds delay = {});
    // No answer until the call is cancelled.
    void silence(const QUrl& url);

    // The fetch function; it keeps this fetch's state alive.
    MusicAssistantKit::MusicAssistantServerInfoFetch fetch() const;

    // Every call's URL, in call order.
    QList<QUrl> calls() const;
    int callCount(const QUrl& url) const;
    int runningCount() const;
    int cancelledCount() const;

    // Server information with the fields the selection reads.
    static MusicAssistantKit::MAServerInfo info(const QString& serverID, std::optional<QString> name = std::nullopt,
                                                qint64 schema = 65, qint64 minSupported = 28);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace MusicAssistantKitTestSupport
