// One HTTP request of the museum client, the screenshot cache or the downloader.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <utility>

namespace SkinMuseum {

struct MuseumRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Bounds every wait for progress (headers, each piece of the body, each redirect hop).
    std::chrono::milliseconds idleTimeout{15000};
    // Largest accepted body of a 2xx reply, in bytes; a body of exactly this size passes.
    qint64 maxBodyBytes = 0;
};

} // namespace SkinMuseum
