// The museum's HTTP transport on QNetworkAccessManager, kept in memory only: no disk cache, a
// cookie jar that keeps nothing, cookies and credentials never reused. Unlike the other clients
// of this system it follows redirects (301, 302, 303, 307, 308 with a Location), safely: a hop
// must stay on http or https, never go from https to http, pass the plain-transport rule, never
// lead from a public host to a loopback, private or link-local address, and be at most the
// tenth. The hops are followed here, one request each, not by Qt: with Qt 6.4's user-verified
// redirect policy the reply's url() already names the target when redirected() is emitted (so
// the https-to-http check could not see where the hop came from), and a third hop on a
// kept-alive connection was sent again and again instead of being reported. A 303, and a 301 or
// 302 after a POST, go on as a GET without body, as browsers do.
//
// Waits are bounded by the request's idle timeout on the injected sleeper: the timer starts with
// the request and restarts whenever bytes move or a hop is taken, so a slow but moving download
// lives while a silent server fails (timedOut). A request may also carry an overall deadline,
// which no progress restarts (timedOut as well). Bodies are bounded by the request's maxBodyBytes,
// counted as they are read (after Qt's decompression), with an uncompressed Content-Length above
// the cap refused before any body is read. A status outside 200–299 is answered at its headers
// with an empty body, the rest of the reply dropped unread.
//
// Threads: the main thread (the manager lives there); the awaiting coroutine resumes there.
#pragma once

#include "SkinMuseum/MuseumTransport.h"
#include "SkinMuseum/MuseumTransportError.h"

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Support {
class Clock;
class Sleeper;
} // namespace Support

namespace SkinMuseum {

class URLSessionMuseumTransport final : public MuseumTransport {
public:
    static constexpr int maxRedirects = 10;
    // Qt's own buffer per reply; the transport reads it out as it fills.
    static constexpr qint64 readBufferBytes = 64 * 1024;

    // `sleeper` runs the idle timeouts; `clock` is its time source.
    URLSessionMuseumTransport(Support::Clock& clock, Support::Sleeper& sleeper);
    ~URLSessionMuseumTransport() override;

    // MuseumTransport
    QCoro::Task<MuseumResponse> send(MuseumRequest request, Support::CancellationToken token = {}) override;

    // Why a hop from `from` to `to` (the `hop`th, counting from 1) is refused; nothing when it is
    // allowed.
    static std::optional<MuseumTransportError::Kind> redirectRefusal(const QUrl& from, const QUrl& to, int hop);

private:
    [[maybe_unused]] Support::Clock& clock_;
    Support::Sleeper& sleeper_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace SkinMuseum
