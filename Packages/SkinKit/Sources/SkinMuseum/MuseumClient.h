// The client of the Winamp Skin Museum's GraphQL service. A page is one POST of the query's
// request; a busy reply (429 or 503) is retried once after the wait its "Retry-After" asks for
// (at most 10 s), so a call sends at most two requests. The reply is decoded on a worker thread
// into a page of acceptable skins, and every fetched page goes to the result cache, which also
// answers cachedPage without the network. The client keeps no state between calls and logs
// nothing.
//
// Failures of page(): loading failures are `offline`; a body over maxReplyBytes or a reply that
// is not the expected JSON is `decoding`; "errors" in the reply are `graphQL(first message)`; any
// other status is `http(status)`. Cancellation passes through as Support::CancelledError.
//
// Threads: called and resumed on the main thread.
#pragma once

#include "SkinMuseum/GraphQLRequest.h"
#include "SkinMuseum/MuseumPaging.h"
#include "SkinMuseum/MuseumRequest.h"
#include "SkinMuseum/MuseumResponse.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace Support {
class Sleeper;
}

namespace SkinMuseum {

class MuseumResultCache;
class MuseumTransport;

class MuseumClient final : public MuseumPaging {
public:
    static constexpr std::chrono::seconds maxRetryAfter{10};
    static constexpr std::chrono::seconds requestTimeout{15};
    // A page of 60 skins is tens of KiB.
    static constexpr qint64 maxReplyBytes = 4194304;

    // A null `resultCache` caches nothing and answers no cached page. `sleeper` runs the wait
    // before the retry.
    MuseumClient(MuseumTransport& transport, QString userAgent, QUrl endpoint,
                 std::shared_ptr<MuseumResultCache> resultCache, Support::Sleeper& sleeper);

    // The museum's GraphQL endpoint.
    static QUrl defaultEndpoint();

    // MuseumPaging
    QCoro::Task<MuseumPage> page(MuseumQuery query, Support::CancellationToken token = {}) override;
    QCoro::Task<std::optional<MuseumCachedPage>> cachedPage(MuseumQuery query) override;

    // The wait before the retry: "Retry-After" as whole seconds (spaces and tabs trimmed, an
    // optional sign, digits only, within 64 bits), negative as 0, capped at maxRetryAfter; 1 s
    // when missing or of any other form.
    static std::chrono::seconds retryDelay(const MuseumResponse& response);
    // The page of a reply body. Throws MuseumError (decoding, graphQL). Pure; any thread.
    static MuseumPage decodePage(const QByteArray& body, const MuseumQuery& query);

private:
    MuseumRequest makeRequest(const GraphQLRequest& request) const;
    // The body of a 2xx reply, after at most one retry.
    QCoro::Task<QByteArray> post(GraphQLRequest request, Support::CancellationToken token);

    MuseumTransport& transport_;
    const QString userAgent_;
    const QUrl endpoint_;
    const std::shared_ptr<MuseumResultCache> resultCache_;
    Support::Sleeper& sleeper_;
};

} // namespace SkinMuseum
