// One HTTP GET, injected so the client, the command-list probe and discovery do not depend on
// the network stack. Any HTTP status is a successful return; only transport-level failures
// throw (MusicAssistantError case transport). A body longer than the caller's cap is not read
// on: the request is aborted and fails with transport(replyTooLargeCode). A cancelled request
// is aborted and throws Support::CancelledError; a token cancelled before the call sends
// nothing.
#pragma once

#include "Support/CancellationToken.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <chrono>

class QUrl;

namespace MusicAssistantKit {

struct MAHTTPResponse;

class MAHTTPTransport {
public:
    using Headers = QMap<QString, QString>;

    virtual ~MAHTTPTransport() = default;

    virtual QCoro::Task<MAHTTPResponse> get(QUrl url, Headers headers, std::chrono::nanoseconds timeout,
                                            qsizetype maxBodyBytes, Support::CancellationToken cancel = {}) = 0;
};

} // namespace MusicAssistantKit
