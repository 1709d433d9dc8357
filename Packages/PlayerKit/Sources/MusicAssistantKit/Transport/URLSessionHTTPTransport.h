// The HTTP transport on QNetworkAccessManager, kept in memory only: no disk cache, a cookie jar
// that stores nothing, no credentials kept, redirects never followed (a 3xx is the result).
// Connections are reused between calls. Each request is bounded by its timeout on the injected
// clock and its body by the caller's cap; plain http reaches only hosts the plain-transport rule
// allows; a cancelled request is aborted at once. Failures throw MusicAssistantError case
// transport with the nearest URL-loading code.
#pragma once

#include "MusicAssistantKit/Transport/MAHTTPTransport.h"

#include <memory>

class QNetworkAccessManager;

namespace Support {
class Sleeper;
}

namespace MusicAssistantKit {

class URLSessionHTTPTransport final : public MAHTTPTransport {
public:
    // `clock` bounds every request; the real clock by default.
    URLSessionHTTPTransport();
    explicit URLSessionHTTPTransport(Support::Sleeper& clock);
    ~URLSessionHTTPTransport() override;

    QCoro::Task<MAHTTPResponse> get(QUrl url, Headers headers, std::chrono::nanoseconds timeout,
                                    qsizetype maxBodyBytes, Support::CancellationToken cancel = {}) override;

private:
    Support::Sleeper& clock_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace MusicAssistantKit
