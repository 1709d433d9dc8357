// A test decorator over the real transport: requests for "https://museum.test/…" go to the local
// responder instead (same path and query), so the downloader and the screenshot cache run over
// real sockets with the real caps and timeouts.
#pragma once

#include "SkinMuseum/MuseumTransport.h"

#include <QUrl>

class RewritingTransport final : public SkinMuseum::MuseumTransport {
public:
    RewritingTransport(SkinMuseum::MuseumTransport& inner, QUrl responder) : inner_(inner), responder_(std::move(responder)) {}

    QCoro::Task<SkinMuseum::MuseumResponse> send(SkinMuseum::MuseumRequest request,
                                                 Support::CancellationToken token = {}) override
    {
        if (request.url.host() == QStringLiteral("museum.test")) {
            QUrl rewritten = responder_;
            rewritten.setPath(request.url.path());
            rewritten.setQuery(request.url.query());
            request.url = rewritten;
        }
        return inner_.send(std::move(request), std::move(token));
    }

private:
    SkinMuseum::MuseumTransport& inner_;
    QUrl responder_;
};
