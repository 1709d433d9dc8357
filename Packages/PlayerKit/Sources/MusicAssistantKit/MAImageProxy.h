// Artwork of the Music Assistant server at a chosen size, through its image proxy:
// <base path>/imageproxy/<proxy id>?size=N.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class QUrl;

namespace MusicAssistantKit {

class MAImageProxy {
public:
    MAImageProxy() = delete;

    // The sizes asked of the proxy, in pixels, ascending.
    static constexpr std::array<qint64, 5> allowedSizes{80, 160, 256, 512, 1024};

    // The first allowed size at least the wanted one; 80 for anything up to 80 (zero and
    // negative included); 0 above 1024, which the URL then carries as "size=0".
    static qint64 size(qint64 wantedPixels);

    // The base URL's scheme, user, host, port and fragment, its path with one trailing "/"
    // removed and "/imageproxy/<proxyID>" appended (the id percent-encoded where a path needs
    // it; "/" in it stays a separator), and the single query item size=N. None for a base that
    // is not a valid URL.
    static std::optional<QUrl> url(const QUrl& base, const QString& proxyID, qint64 size);
};

} // namespace MusicAssistantKit
