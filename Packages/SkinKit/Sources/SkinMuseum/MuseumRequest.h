// One HTTP request of the museum client, the screenshot cache or the downloader.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace SkinMuseum {

struct MuseumRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Bounds every wait for progress (headers, each piece of the body, each redirect hop).
    std::chrono::milliseconds idleTimeout{15000};
    // Bounds the whole exchange (every hop and the whole body) however steadily bytes move;
    // nothing when the idle timeout alone bounds it.
    std::optional<std::chrono::milliseconds> deadline;
    // Largest accepted body of a 2xx reply, in bytes; a body of exactly this size passes.
    qint64 maxBodyBytes = 0;
};

} // namespace SkinMuseum
