/*
 * Performs one bounded GET for the update layer. get checks the address, issues the request with
 * cookies and redirects off, and counts each readyRead chunk against the cap while writing it to
 * the sink; a timer on the sleeper aborts the reply when the bound passes. Each failure is
 * recorded in a shared state where the first one wins, and it is thrown after the reply finishes,
 * so the abort's own network error cannot replace the real cause. Cancellation instead tears the
 * reply down and rethrows at once.
 */
#include "Updates/UpdateFetch.h"

#include "Updates/UpdateError.h"

#include "Support/CancelledError.h"
#include "Support/ClockTimer.h"
#include "Support/Completion.h"
#include "Support/PlainTransportRule.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>
#include <optional>

namespace Tavlen {

namespace {

// Returning false without storing anything means no cookie the server sets is kept for later
// requests.
class UpdateFetchCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Shared through a shared_ptr by the read handler, the deadline and the awaiting coroutine, so it
// outlives whichever of them ends last.
struct UpdateFetchState {
    qint64 maxBytes = 0;
    qint64 written = 0;
    std::optional<UpdateError> failure;
};

void updateFetchFail(UpdateFetchState& state, QNetworkReply* reply, UpdateError error)
{
    // Only the first failure is kept: a tooLarge followed by the abort's own error still reports
    // tooLarge.
    if (!state.failure)
        state.failure = std::move(error);
    // Qt 6.4 reports the error twice when a reply is aborted inside one of its own signals, so
    // the abort waits for the next turn of the loop; the handlers ignore what arrives meanwhile.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// The head: a status outside 2xx, or a declared length above the cap, ends the fetch.
bool updateFetchHeadAccepted(UpdateFetchState& state, QNetworkReply* reply)
{
    if (state.failure)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // With no status yet the chunk is accepted; the end of get refuses a reply that never got one.
    if (!status.isValid())
        return true;
    const int code = status.toInt();
    // The manual redirect policy leaves a 301 or 302 as the reply itself, so it is reported as
    // redirected rather than badStatus.
    if (code >= 300 && code <= 399) {
        updateFetchFail(state, reply, UpdateError(UpdateError::Kind::redirected));
        return false;
    }
    if (code < 200 || code > 299) {
        updateFetchFail(state, reply, UpdateError(UpdateError::Kind::badStatus, QString::number(code)));
        return false;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // This check runs on every chunk. A declared 20 MB body against a 64 KiB cap fails on the
    // first chunk, before any byte is written.
    if (length.isValid() && length.toLongLong() > state.maxBytes) {
        updateFetchFail(state, reply, UpdateError(UpdateError::Kind::tooLarge));
        return false;
    }
    return true;
}

void updateFetchRead(UpdateFetchState& state, QNetworkReply* reply, QIODevice& sink)
{
    if (!updateFetchHeadAccepted(state, reply))
        return;
    const QByteArray chunk = reply->readAll();
    // With a cap of 65536 and 60000 bytes already written, a 6000-byte chunk gives 66000 and fails
    // before the write, so the sink never holds more than the cap.
    if (state.written + chunk.size() > state.maxBytes) {
        updateFetchFail(state, reply, UpdateError(UpdateError::Kind::tooLarge));
        return;
    }
    if (!chunk.isEmpty() && sink.write(chunk) != chunk.size()) {
        // The sink's objectName is what the cannotSave message shows as the path.
        updateFetchFail(state, reply, UpdateError(UpdateError::Kind::cannotSave, sink.objectName()));
        return;
    }
    state.written += chunk.size();
}

UpdateError updateFetchNetworkError(QNetworkReply::NetworkError error)
{
    // An aborted reply reports OperationCanceledError, which is counted here as a timeout.
    if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
        return UpdateError(UpdateError::Kind::timedOut);
    return UpdateError(UpdateError::Kind::cannotConnect);
}

} // namespace

void UpdateFetch::configure(QNetworkAccessManager& manager)
{
    // The jar is parented to the manager, so it goes away with it.
    manager.setCookieJar(new UpdateFetchCookieJar(&manager));
    manager.setCache(nullptr);
    // The same policy is also set on each request in get.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QCoro::Task<qint64> UpdateFetch::get(QNetworkAccessManager& manager, Support::Sleeper& sleeper, QUrl url,
                                     std::chrono::milliseconds bound, qint64 maxBytes, QIODevice& sink,
                                     Support::CancellationToken token)
{
    token.throwIfCancelled();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        throw UpdateError(UpdateError::Kind::unsupportedAddress);
    if (!Support::PlainTransportRule::permits(url))
        throw UpdateError(UpdateError::Kind::insecureAddress);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Zero turns off Qt's own transfer timeout, so the bound is enforced only by the deadline on
    // the sleeper.
    request.setTransferTimeout(0);

    const auto state = std::make_shared<UpdateFetchState>();
    state->maxBytes = maxBytes;
    // The QPointer becomes null if the reply is deleted; the handlers and the code after the wait
    // test it before touching the reply.
    QPointer<QNetworkReply> reply = manager.get(request);
    Support::Completion<void> finished;
    QIODevice* target = &sink;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply, target] {
        if (reply)
            updateFetchRead(*state, reply, *target);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [finished] { finished.resolve(); });
    // Resolving on destroyed as well ends the wait even when the reply is deleted without
    // finishing.
    QObject::connect(reply, &QObject::destroyed, [finished] { finished.resolve(); });

    Support::ClockTimer deadline;
    // Records timedOut only when no other failure came first, then aborts; the abort's finished
    // signal ends the wait.
    deadline.start(sleeper, bound, [state, reply] {
        if (!state->failure)
            state->failure = UpdateError(UpdateError::Kind::timedOut);
        if (reply)
            reply->abort();
    });

    try {
        auto waiting = finished.wait(token);
        co_await std::move(waiting);
    } catch (const Support::CancelledError&) {
        deadline.cancel();
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
        throw;
    }
    deadline.cancel();
    // A reply destroyed during the wait leaves nothing to read.
    if (!reply)
        throw UpdateError(UpdateError::Kind::cannotConnect);
    reply->deleteLater();
    if (state->failure)
        throw *state->failure;
    // Takes any bytes that arrived with finished but raised no readyRead, still under the head and
    // cap checks.
    updateFetchRead(*state, reply, sink);
    if (state->failure)
        throw *state->failure;
    // A reply with no HTTP status, or one ending in a transport error such as a refused
    // connection, ends as timedOut or cannotConnect.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
        reply->error() != QNetworkReply::NoError)
        throw updateFetchNetworkError(reply->error());
    // The number of bytes written, which the caller can compare with an announced length.
    co_return state->written;
}

} // namespace Tavlen
