// One "/info" probe of one base URL, raced against a timeout: the request and a sleep of the
// probe timeout run as two concurrent children of one task group, the first to end decides and
// cancels the other, and run() returns only after both have ended, so nothing of a probe is
// still running once its result is in. Shared by the discovery model (which reads `info` as an
// answer and everything else as none) and the server selector.
//
// Threads: the GUI thread, as the HTTP transport the fetch uses.
#pragma once

#include "MusicAssistantKit/Models/MAServerInfo.h"

#include "Support/CancellationToken.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace Support {
class Sleeper;
}

namespace MusicAssistantKit {

// The "/info" request of one base URL: the server's information, or any error; CancelledError
// once the token is cancelled (the request is aborted).
using MusicAssistantServerInfoFetch = std::function<QCoro::Task<MAServerInfo>(const QUrl&, Support::CancellationToken)>;

class MusicAssistantProbe {
public:
    struct Result {
        enum class Kind { info, failed, timedOut, cancelled };
        Kind kind = Kind::cancelled;
        std::optional<MAServerInfo> info; // present for info

        static Result answered(MAServerInfo value) { return {Kind::info, std::move(value)}; }
        static Result of(Kind kind) { return {kind, std::nullopt}; }

        friend bool operator==(const Result&, const Result&) = default;
    };

    // 1. The fetch child gives info, or on any error cancelled when its token is cancelled and
    //    failed otherwise; the sleep child gives timedOut after `timeout`, cancelled when its
    //    wait is cancelled.
    // 2. The first result wins (cancelled if none), the other child is cancelled and awaited.
    // 3. When `cancel` is cancelled, the result is cancelled whatever came first.
    // `sleeper` must outlive the run; `fetch` is kept by the run until it returns.
    static QCoro::Task<Result> run(QUrl url, MusicAssistantServerInfoFetch fetch, Support::Sleeper& sleeper,
                                   std::chrono::nanoseconds timeout, Support::CancellationToken cancel = {});
};

} // namespace MusicAssistantKit
