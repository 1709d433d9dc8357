/*
 * Runs one HTTP GET on a private QNetworkAccessManager and turns the outcome into an
 * MAHTTPResponse or a transport error. The request is checked and sent, then the body is buffered
 * chunk by chunk under the caller's cap while a deadline on the injected clock and the
 * cancellation token race the reply's end. All three of these end the wait the same way, by
 * aborting the reply. Flags shared with the handlers then tell which one ended it, and the error
 * is chosen from them in a fixed order.
 */
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"

#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/Transport/MAHTTPResponse.h"
#include "MusicAssistantKit/Transport/URLErrorCodes.h"

#include "Support/CancelledError.h"
#include "Support/ClockTimer.h"
#include "Support/Completion.h"
#include "Support/PlainTransportRule.h"
#include "Support/SystemClock.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace MusicAssistantKit {

namespace {

// Accepts no cookie, so nothing is kept between calls.
class DiscardingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Returning false rejects every cookie, so the jar stays empty.
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Maps the Qt reply errors that have a close URL-loading counterpart; every other error, an abort
// included, becomes unknown (-1).
qint64 urlErrorCode(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return URLErrorCodes::cannotFindHost;
    case QNetworkReply::ConnectionRefusedError:
        return URLErrorCodes::cannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
        return URLErrorCodes::networkConnectionLost;
    case QNetworkReply::SslHandshakeFailedError:
        return URLErrorCodes::secureConnectionFailed;
    case QNetworkReply::TimeoutError:
        return URLErrorCodes::timedOut;
    case QNetworkReply::ProtocolFailure:
        return URLErrorCodes::badServerResponse;
    default:
        return URLErrorCodes::unknown;
    }
}

} // namespace

URLSessionHTTPTransport::URLSessionHTTPTransport() : URLSessionHTTPTransport(Support::SystemClock::shared()) {}

URLSessionHTTPTransport::URLSessionHTTPTransport(Support::Sleeper& clock)
    : clock_(clock), manager_(std::make_unique<QNetworkAccessManager>())
{
    // The jar is parented to the manager, so it is destroyed with it.
    manager_->setCookieJar(new DiscardingCookieJar(manager_.get()));
    manager_->setCache(nullptr);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

URLSessionHTTPTransport::~URLSessionHTTPTransport() = default;

QCoro::Task<MAHTTPResponse> URLSessionHTTPTransport::get(QUrl url, Headers headers,
                                                         std::chrono::nanoseconds timeout, qsizetype maxBodyBytes,
                                                         Support::CancellationToken cancel)
{
    cancel.throwIfCancelled();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        throw MusicAssistantError::transport(URLErrorCodes::badServerResponse);
    if (!Support::PlainTransportRule::permits(url))
        throw MusicAssistantError::transport(MusicAssistantError::plainTransportRefusedCode);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Zero turns off Qt's own transfer timeout; the deadline below, on the injected clock, is the
    // only time bound.
    request.setTransferTimeout(0);
    request.setRawHeader("Accept", "*/*");
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    // The QPointer turns null if the reply is destroyed, which each later use checks.
    QPointer<QNetworkReply> reply = manager_->get(request);
    // Shared so the signal handlers and this coroutine see the same buffer and flags.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    auto timedOut = std::make_shared<bool>(false);
    Support::Completion<void> finished;

    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge, maxBodyBytes] {
        if (*tooLarge)
            return;
        // Checks before reading: with a cap of 1000, 900 buffered and 200 available, 1100 > 1000,
        // so the reply is aborted and none of the 200 is appended.
        if (body->size() + reply->bytesAvailable() > maxBodyBytes) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        body->append(reply->readAll());
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [finished] { finished.resolve(); });
    // Also resolves if the reply is destroyed, so the wait below cannot hang on a reply that never
    // finishes.
    QObject::connect(reply, &QObject::destroyed, [finished] { finished.resolve(); });

    Support::ClockTimer deadline;
    // Aborting makes the reply finish, which resumes the wait; the flag tells that finish apart
    // from a network error.
    deadline.start(clock_, timeout, [reply, timedOut] {
        *timedOut = true;
        if (reply)
            reply->abort();
    });

    try {
        // Throws CancelledError as soon as the token is cancelled, even mid-transfer.
        co_await finished.wait(cancel);
    } catch (const Support::CancelledError&) {
        // Stops the deadline and drops the reply before rethrowing, so nothing keeps running after
        // the cancellation.
        deadline.cancel();
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
        throw;
    }
    deadline.cancel();

    if (!reply)
        throw MusicAssistantError::transport(URLErrorCodes::unknown);
    // Deletion is deferred to the event loop, so the reply can still be read below.
    reply->deleteLater();
    // The flags are checked before the status because an aborted reply has no usable status and
    // would map only to unknown.
    if (*tooLarge)
        throw MusicAssistantError::transport(MusicAssistantError::replyTooLargeCode);
    if (*timedOut)
        throw MusicAssistantError::transport(URLErrorCodes::timedOut);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP response arrived, so the reply's network error decides the code.
    if (!status.isValid())
        throw MusicAssistantError::transport(urlErrorCode(reply->error()));

    // Picks up bytes that arrived without a last readyRead, then applies the cap again.
    body->append(reply->readAll());
    if (body->size() > maxBodyBytes)
        throw MusicAssistantError::transport(MusicAssistantError::replyTooLargeCode);

    MAHTTPResponse response;
    response.status = status.toLongLong();
    // A reply without the header keeps contentType empty.
    if (reply->hasRawHeader("Content-Type"))
        response.contentType = QString::fromUtf8(reply->rawHeader("Content-Type"));
    response.body = std::move(*body);
    co_return response;
}

} // namespace MusicAssistantKit
