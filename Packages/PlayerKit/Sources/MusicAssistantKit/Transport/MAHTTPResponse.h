// One HTTP reply as received: its status (a redirect is not followed, so 3xx arrives here), its
// "Content-Type" when sent, and the body bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

struct MAHTTPResponse {
    qint64 status = 0;
    std::optional<QString> contentType;
    QByteArray body;

    friend bool operator==(const MAHTTPResponse&, const MAHTTPResponse&) = default;
};

size_t qHash(const MAHTTPResponse& response, size_t seed = 0);

} // namespace MusicAssistantKit
