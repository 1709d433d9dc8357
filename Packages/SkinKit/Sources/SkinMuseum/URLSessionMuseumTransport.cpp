/*
 * Implements the museum transport on QNetworkAccessManager, following redirects itself with one
 * request per hop. send checks the address, starts an idle timer and an optional deadline held in
 * a shared MuseumIdleWatch, then loops. On each pass it builds a fresh request, and a MuseumHop
 * records what the reply's signal handlers saw: the status and headers, the body, or a failure.
 * The coroutine waits for the reply to end, then turns the hop's outcome into an error, a redirect
 * checked by redirectRefusal and followed, or the response. The watch always points at the current
 * hop's reply, so a timeout aborts whichever hop is running.
 */
#include "SkinMuseum/URLSessionMuseumTransport.h"

#include "Support/CancelledError.h"
#include "Support/ClockTimer.h"
#include "Support/Completion.h"
#include "Support/PlainTransportRule.h"
#include "Support/PrivateAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace SkinMuseum {

namespace {

// Accepts no cookie, so nothing is kept between calls.
class MuseumDiscardingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Returning false stores nothing, so no cookie from one reply can reach a later request.
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

bool museumTransportIsWebScheme(const QUrl& url)
{
    // Lower-cased, so "HTTP" and "Https" count as well.
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

MuseumTransportError::Kind museumTransportKind(QNetworkReply::NetworkError error)
{
    // Any error not listed becomes other; note that a failed TLS handshake counts as
    // cannotConnect, not insecure.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return MuseumTransportError::Kind::cannotConnect;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return MuseumTransportError::Kind::timedOut;
    case QNetworkReply::ProtocolUnknownError:
        return MuseumTransportError::Kind::unsupportedURL;
    case QNetworkReply::InsecureRedirectError:
        return MuseumTransportError::Kind::insecure;
    case QNetworkReply::TooManyRedirectsError:
        return MuseumTransportError::Kind::tooManyRedirects;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolInvalidOperationError:
        return MuseumTransportError::Kind::badResponse;
    default:
        return MuseumTransportError::Kind::other;
    }
}

bool museumTransportIsSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool museumTransportIsRedirect(int status)
{
    // Other 3xx codes such as 300 or 304 are not followed; they come back to the caller as plain
    // non-2xx responses.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One hop of a request: the reply's outcome as its handlers saw it.
struct MuseumHop {
    // Copied from the request on every hop, and each hop has its own MuseumHop, so a redirect's
    // body never counts toward the next hop's cap.
    qint64 maxBodyBytes = 0;
    std::optional<MuseumTransportError::Kind> failure;
    // A status outside 2xx: answered at its headers, the reply aborted unread.
    bool answeredAtHeaders = false;
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

void museumHopFail(MuseumHop& hop, QNetworkReply* reply, MuseumTransportError::Kind kind)
{
    // Keeps only the first failure, so a timeout that fires after a too-large body still reports
    // bodyTooLarge; the abort then ends the reply, which resolves the wait.
    if (!hop.failure)
        hop.failure = kind;
    reply->abort();
}

// Aborting from inside metaDataChanged makes Qt 6.4 report the reply's error twice ("Internal
// problem, this method must only be called once"), so a decision made at the headers aborts on
// the next turn of the loop; the handlers ignore whatever arrives meanwhile.
void museumHopAbortSoon(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// The head of a reply: answers a status outside 2xx (a redirect included) at once, refuses an
// oversized declared body.
void museumHopHeaders(MuseumHop& hop, QNetworkReply* reply)
{
    // Runs from both metaDataChanged and readyRead; once a decision is made, later calls do
    // nothing. Without a status yet it simply waits for a later call.
    if (hop.failure || hop.answeredAtHeaders)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    if (!museumTransportIsSuccess(code)) {
        hop.answeredAtHeaders = true;
        hop.status = code;
        hop.headers = reply->rawHeaderPairs();
        museumHopAbortSoon(reply);
        return;
    }
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Content-Length is trusted only for an uncompressed body, since a decompressed body can be
    // larger; compressed bodies are counted as they are read. With a cap of 1048576, a plain
    // 2000000-byte length fails before any body arrives.
    if ((encoding.isEmpty() || encoding == "identity") && length.isValid() && length.toLongLong() > hop.maxBodyBytes) {
        hop.failure = MuseumTransportError::Kind::bodyTooLarge;
        museumHopAbortSoon(reply);
    }
}

void museumHopRead(MuseumHop& hop, QNetworkReply* reply)
{
    museumHopHeaders(hop, reply);
    if (hop.failure || hop.answeredAtHeaders)
        return;
    // Checked before reading: 1000000 bytes held plus 100000 available against a cap of 1048576
    // fails and leaves those bytes unread.
    if (hop.body.size() + reply->bytesAvailable() > hop.maxBodyBytes) {
        museumHopFail(hop, reply, MuseumTransportError::Kind::bodyTooLarge);
        return;
    }
    // Draining the buffer on each signal keeps Qt's bounded read buffer from stalling the
    // download.
    hop.body.append(reply->readAll());
}

// What the idle timer and the overall deadline abort: the reply of the current hop.
struct MuseumIdleWatch {
    QPointer<QNetworkReply> reply;
    std::shared_ptr<MuseumHop> hop;
    Support::ClockTimer timer;
    Support::ClockTimer deadline;

    void timeOut()
    {
        // Both timers call this; the QPointer skips a reply that has already been deleted.
        if (reply && hop)
            museumHopFail(*hop, reply, MuseumTransportError::Kind::timedOut);
    }
    void stop()
    {
        timer.cancel();
        deadline.cancel();
    }
};

} // namespace

URLSessionMuseumTransport::URLSessionMuseumTransport(Support::Clock& clock, Support::Sleeper& sleeper)
    : clock_(clock), sleeper_(sleeper), manager_(std::make_unique<QNetworkAccessManager>())
{
    // The jar is parented to the manager, so it is deleted along with it.
    manager_->setCookieJar(new MuseumDiscardingCookieJar(manager_.get()));
    manager_->setCache(nullptr);
    // Manual at the manager, and again on every request, so Qt never follows a hop itself.
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

URLSessionMuseumTransport::~URLSessionMuseumTransport() = default;

std::optional<MuseumTransportError::Kind> URLSessionMuseumTransport::redirectRefusal(const QUrl& from, const QUrl& to,
                                                                                    int hop)
{
    // Hops count from 1, so with maxRedirects at 10 the eleventh hop is refused.
    if (hop > maxRedirects)
        return MuseumTransportError::Kind::tooManyRedirects;
    if (!museumTransportIsWebScheme(to) || to.host().isEmpty())
        return MuseumTransportError::Kind::insecure;
    // Only a downgrade is refused here; http to http is left to the plain-transport rule below.
    if (from.scheme().toLower() == u"https" && to.scheme().toLower() == u"http")
        return MuseumTransportError::Kind::insecure;
    if (!Support::PlainTransportRule::permits(to))
        return MuseumTransportError::Kind::insecure;
    // A server out on the Internet may not send us into this machine or the local network: not
    // to a private address, nor to a name that only the local network answers (a single label,
    // ".local", ".localhost").
    const auto isLocal = [](const QString& host) {
        return Support::PrivateAddress::contains(host)
            || Support::PlainTransportRule::kindOf(host) == Support::PlainTransportRule::HostKind::local;
    };
    // Only a public-to-local hop is refused, so a request that starts on a local server may still
    // redirect within the local network.
    if (!isLocal(from.host()) && isLocal(to.host()))
        return MuseumTransportError::Kind::privateRedirect;
    return std::nullopt;
}

QCoro::Task<MuseumResponse> URLSessionMuseumTransport::send(MuseumRequest request, Support::CancellationToken token)
{
    // A token already cancelled ends the call before anything is sent.
    token.throwIfCancelled();
    if (!request.url.isValid() || !museumTransportIsWebScheme(request.url) || request.url.host().isEmpty())
        throw MuseumTransportError(MuseumTransportError::Kind::unsupportedURL);
    if (!Support::PlainTransportRule::permits(request.url))
        throw MuseumTransportError(MuseumTransportError::Kind::insecure);

    // Restarted whenever something moves, across hops; a restart cancels the earlier run.
    const auto watch = std::make_shared<MuseumIdleWatch>();
    Support::Sleeper& sleeper = sleeper_;
    const std::chrono::milliseconds idleTimeout = request.idleTimeout;
    // The timers hold only a weak reference, so one firing after send has returned and dropped the
    // watch does nothing.
    const std::weak_ptr<MuseumIdleWatch> weakWatch = watch;
    // Captured by value in the handlers of every hop, so all hops restart the same idle timer.
    auto restartIdle = [weakWatch, &sleeper, idleTimeout] {
        const auto watch = weakWatch.lock();
        if (!watch)
            return;
        watch->timer.start(sleeper, idleTimeout, [weakWatch] {
            if (const auto watch = weakWatch.lock())
                watch->timeOut();
        });
    };
    // Started once, before the first hop, so the deadline spans all the redirects.
    if (request.deadline) {
        watch->deadline.start(sleeper, *request.deadline, [weakWatch] {
            if (const auto watch = weakWatch.lock())
                watch->timeOut();
        });
    }

    // These three change as redirects are followed; the headers, the cap and the timeouts come
    // from the original request on every hop.
    QUrl url = request.url;
    QByteArray method = request.method;
    QByteArray body = request.body;
    // The loop has no bound of its own; redirectRefusal ends it after maxRedirects.
    for (int hops = 0;; ++hops) {
        QNetworkRequest networkRequest(url);
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        // Zero turns off Qt's transfer timeout, leaving timing to the idle timer and the deadline.
        networkRequest.setTransferTimeout(0);
        for (const auto& [name, value] : request.headers) {
            // Drops Content-Type from a bodiless GET, as after a 303 has turned a POST into a GET;
            // every other header is sent on each hop.
            if (body.isEmpty() && name.compare("Content-Type", Qt::CaseInsensitive) == 0 && method == "GET")
                continue;
            networkRequest.setRawHeader(name, value);
        }

        const auto hop = std::make_shared<MuseumHop>();
        hop->maxBodyBytes = request.maxBodyBytes;
        QPointer<QNetworkReply> reply =
            method == "GET" ? manager_->get(networkRequest) : manager_->sendCustomRequest(networkRequest, method, body);
        // Qt buffers at most readBufferBytes per reply, and the readyRead handler drains it.
        reply->setReadBufferSize(readBufferBytes);
        // Retargeted on each hop, so a timeout aborts the reply that is running now.
        watch->reply = reply;
        watch->hop = hop;

        Support::Completion<void> finished;
        // The reply is the context object, so these connections end when it is deleted.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [hop, reply, restartIdle] {
            restartIdle();
            museumHopHeaders(*hop, reply);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [hop, reply, restartIdle] {
            restartIdle();
            museumHopRead(*hop, reply);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [restartIdle] { restartIdle(); });
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [restartIdle] { restartIdle(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [finished] { finished.resolve(); });
        // A reply destroyed before it finishes still ends the wait; the null QPointer below then
        // reports other.
        QObject::connect(reply, &QObject::destroyed, [finished] { finished.resolve(); });
        // Starting the hop counts as movement, so each hop begins with a full idle period.
        restartIdle();

        try {
            auto waiting = finished.wait(token);
            co_await std::move(waiting);
        } catch (const Support::CancelledError&) {
            // On cancellation the timers stop and the reply is aborted and deleted, and the
            // CancelledError is rethrown to the caller.
            watch->stop();
            if (reply) {
                reply->abort();
                reply->deleteLater();
            }
            throw;
        }
        if (!reply) {
            watch->stop();
            throw MuseumTransportError(MuseumTransportError::Kind::other);
        }
        // deleteLater keeps the reply readable for the rest of this pass.
        reply->deleteLater();
        // A failure recorded by the handlers or the timers wins over any status the reply carries.
        if (hop->failure) {
            watch->stop();
            throw MuseumTransportError(*hop->failure);
        }

        MuseumResponse response;
        response.url = url;
        // The stored status and headers are used because the reply was aborted after its headers
        // were read.
        if (hop->answeredAtHeaders) {
            response.status = hop->status;
            response.headers = hop->headers;
        } else {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // No status: a refused connection, for instance, maps to cannotConnect; no error and
            // still no status means badResponse.
            if (!status.isValid()) {
                watch->stop();
                const QNetworkReply::NetworkError error = reply->error();
                throw MuseumTransportError(error == QNetworkReply::NoError ? MuseumTransportError::Kind::badResponse
                                                                           : museumTransportKind(error));
            }
            response.status = status.toInt();
            response.headers = reply->rawHeaderPairs();
        }

        // A redirect without a Location falls through and is returned as a plain non-2xx response.
        if (museumTransportIsRedirect(response.status)) {
            if (const std::optional<QByteArray> location = response.header("Location")) {
                const QUrl target = url.resolved(QUrl::fromEncoded(location->trimmed()));
                if (const auto refusal = redirectRefusal(url, target, hops + 1)) {
                    watch->stop();
                    throw MuseumTransportError(*refusal);
                }
                // As browsers do: a 303, and a 301 or 302 after a POST, go on as a GET without body.
                if (response.status == 303 || ((response.status == 301 || response.status == 302) && method == "POST")) {
                    method = "GET";
                    body.clear();
                }
                // 307 and 308, and a 301 or 302 after a non-POST, keep the method and the body.
                url = target;
                continue;
            }
        }
        watch->stop();
        // Timers are stopped before any return; a non-2xx response carries an empty body.
        if (!museumTransportIsSuccess(response.status))
            co_return response;
        // A 2xx whose transfer failed partway is an error rather than a partial body.
        if (reply->error() != QNetworkReply::NoError)
            throw MuseumTransportError(museumTransportKind(reply->error()));
        // Drains whatever is left after finished, under the same cap check as the handlers.
        if (hop->body.size() + reply->bytesAvailable() > hop->maxBodyBytes)
            throw MuseumTransportError(MuseumTransportError::Kind::bodyTooLarge);
        hop->body.append(reply->readAll());
        response.body = std::move(hop->body);
        co_return response;
    }
}

} // namespace SkinMuseum
