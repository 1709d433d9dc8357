// The reply to a MuseumRequest. For a status outside 200–299 the body is never read: it is empty.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>
#include <utility>

namespace SkinMuseum {

struct MuseumResponse {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The address that answered, after any redirects.
    QUrl url;

    // The first header of that name, compared without regard to case.
    std::optional<QByteArray> header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return std::nullopt;
    }
};

} // namespace SkinMuseum
