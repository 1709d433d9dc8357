#include "SkinMuseum/URLSessionMuseumTransport.h"

#include "Support/CancelledError.h"
#include "Support/ClockTimer.h"
#include "Support/Completion.h"
#include "Support/PlainTransportRule.h"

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
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

bool museumTransportIsWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

MuseumTransportError::Kind museumTransportKind(QNetworkReply::NetworkError error)
{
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

// One exchange, shared by the reply's handlers and the awaiting coroutine.
struct MuseumExchange {
    qint64 maxBodyBytes = 0;
    int hops = 0;
    std::optional<MuseumTransportError::Kind> failure;
    // A status outside 2xx: answered at its headers, the reply aborted.
    bool answeredAtHeaders = false;
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Support::ClockTimer idle;
};

void museumExchangeFail(MuseumExchange& exchange, QNetworkReply* reply, MuseumTransportError::Kind kind)
{
    if (!exchange.failure)
        exchange.failure = kind;
    reply->abort();
}

// The head of a final reply: refuses an oversized declared body, answers a failure status.
void museumExchangeHeaders(MuseumExchange& exchange, QNetworkReply* reply)
{
    if (exchange.failure || exchange.answeredAtHeaders)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    if (code >= 300 && code <= 399)
        return; // a hop, or a final 3xx settled when the reply finishes
    if (!museumTransportIsSuccess(code)) {
        exchange.answeredAtHeaders = true;
        exchange.status = code;
        exchange.headers = reply->rawHeaderPairs();
        reply->abort();
        return;
    }
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if ((encoding.isEmpty() || encoding == "identity") && length.isValid()
        && length.toLongLong() > exchange.maxBodyBytes)
        museumExchangeFail(exchange, reply, MuseumTransportError::Kind::bodyTooLarge);
}

void museumExchangeRead(MuseumExchange& exchange, QNetworkReply* reply)
{
    museumExchangeHeaders(exchange, reply);
    if (exchange.failure || exchange.answeredAtHeaders)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !museumTransportIsSuccess(status.toInt())) {
        reply->readAll(); // the body of a hop: never kept
        return;
    }
    if (exchange.body.size() + reply->bytesAvailable() > exchange.maxBodyBytes) {
        museumExchangeFail(exchange, reply, MuseumTransportError::Kind::bodyTooLarge);
        return;
    }
    exchange.body.append(reply->readAll());
}

} // namespace

URLSessionMuseumTransport::URLSessionMuseumTransport(Support::Clock& clock, Support::Sleeper& sleeper)
    : clock_(clock), sleeper_(sleeper), manager_(std::make_unique<QNetworkAccessManager>())
{
    manager_->setCookieJar(new MuseumDiscardingCookieJar(manager_.get()));
    manager_->setCache(nullptr);
    manager_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

URLSessionMuseumTransport::~URLSessionMuseumTransport() = default;

std::optional<MuseumTransportError::Kind> URLSessionMuseumTransport::redirectRefusal(const QUrl& from, const QUrl& to,
                                                                                    int hop)
{
    if (hop > maxRedirects)
        return MuseumTransportError::Kind::tooManyRedirects;
    if (!museumTransportIsWebScheme(to) || to.host().isEmpty())
        return MuseumTransportError::Kind::insecure;
    if (from.scheme().toLower() == u"https" && to.scheme().toLower() == u"http")
        return MuseumTransportError::Kind::insecure;
    if (!Support::PlainTransportRule::permits(to))
        return MuseumTransportError::Kind::insecure;
    return std::nullopt;
}

QCoro::Task<MuseumResponse> URLSessionMuseumTransport::send(MuseumRequest request, Support::CancellationToken token)
{
    token.throwIfCancelled();
    if (!request.url.isValid() || !museumTransportIsWebScheme(request.url))
        throw MuseumTransportError(MuseumTransportError::Kind::unsupportedURL);
    if (request.url.host().isEmpty())
        throw MuseumTransportError(MuseumTransportError::Kind::unsupportedURL);
    if (!Support::PlainTransportRule::permits(request.url))
        throw MuseumTransportError(MuseumTransportError::Kind::insecure);

    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    networkRequest.setTransferTimeout(0);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    auto exchange = std::make_shared<MuseumExchange>();
    exchange->maxBodyBytes = request.maxBodyBytes;

    QPointer<QNetworkReply> reply;
    if (request.method == "GET")
        reply = manager_->get(networkRequest);
    else
        reply = manager_->sendCustomRequest(networkRequest, request.method, request.body);
    reply->setReadBufferSize(readBufferBytes);

    Support::Completion<void> finished;
    const std::weak_ptr<MuseumExchange> weakExchange = exchange;
    Support::Sleeper& sleeper = sleeper_;
    const std::chrono::milliseconds idleTimeout = request.idleTimeout;
    // Restarted whenever something moves; a restart cancels the earlier run.
    auto restartIdle = [weakExchange, reply, &sleeper, idleTimeout] {
        const auto exchange = weakExchange.lock();
        if (!exchange)
            return;
        exchange->idle.start(sleeper, idleTimeout, [weakExchange, reply] {
            const auto exchange = weakExchange.lock();
            if (exchange && reply)
                museumExchangeFail(*exchange, reply, MuseumTransportError::Kind::timedOut);
        });
    };

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [exchange, reply, restartIdle] {
        restartIdle();
        museumExchangeHeaders(*exchange, reply);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [exchange, reply, restartIdle] {
        restartIdle();
        museumExchangeRead(*exchange, reply);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [restartIdle] { restartIdle(); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [restartIdle] { restartIdle(); });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [exchange, reply, restartIdle](const QUrl& to) {
        restartIdle();
        const QUrl target = reply->url().resolved(to);
        exchange->hops += 1;
        if (const auto refusal = redirectRefusal(reply->url(), target, exchange->hops)) {
            museumExchangeFail(*exchange, reply, *refusal);
            return;
        }
        Q_EMIT reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [finished] { finished.resolve(); });
    QObject::connect(reply, &QObject::destroyed, [finished] { finished.resolve(); });
    restartIdle();

    try {
        auto waiting = finished.wait(token);
        co_await std::move(waiting);
    } catch (const Support::CancelledError&) {
        exchange->idle.cancel();
        if (reply) {
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
            reply->deleteLater();
        }
        throw;
    }
    exchange->idle.cancel();
    if (!reply)
        throw MuseumTransportError(MuseumTransportError::Kind::other);
    reply->deleteLater();

    if (exchange->failure)
        throw MuseumTransportError(*exchange->failure);
    MuseumResponse response;
    response.url = reply->url();
    if (exchange->answeredAtHeaders) {
        response.status = exchange->status;
        response.headers = exchange->headers;
        co_return response;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const QNetworkReply::NetworkError error = reply->error();
        throw MuseumTransportError(error == QNetworkReply::NoError ? MuseumTransportError::Kind::badResponse
                                                                   : museumTransportKind(error));
    }
    response.status = status.toInt();
    response.headers = reply->rawHeaderPairs();
    if (!museumTransportIsSuccess(response.status))
        co_return response; // a final 3xx: its body is not read
    if (reply->error() != QNetworkReply::NoError)
        throw MuseumTransportError(museumTransportKind(reply->error()));
    if (exchange->body.size() + reply->bytesAvailable() > exchange->maxBodyBytes)
        throw MuseumTransportError(MuseumTransportError::Kind::bodyTooLarge);
    exchange->body.append(reply->readAll());
    response.body = std::move(exchange->body);
    co_return response;
}

} // namespace SkinMuseum
