// A MuseumScreenshotProviding for the museum grid's tests: answers `bytes`, or throws `error`
// when set, and records every request with its token.
//
// Threads: the test's thread.
#pragma once

#include "SkinMuseum/MuseumScreenshotProviding.h"

#include <QList>

#include <exception>

namespace SkinBrowserTestSupport {

class FakeScreenshots final : public SkinMuseum::MuseumScreenshotProviding {
public:
    struct Request {
        SkinMuseum::MuseumSkin skin;
        Support::CancellationToken token;
    };

    QByteArray bytes;
    std::exception_ptr error;

    const QList<Request>& requests() const { return requests_; }

    // MuseumScreenshotProviding
    QCoro::Task<QByteArray> screenshot(SkinMuseum::MuseumSkin skin, Support::CancellationToken token = {}) override;

private:
    QList<Request> requests_;
};

} // namespace SkinBrowserTestSupport
