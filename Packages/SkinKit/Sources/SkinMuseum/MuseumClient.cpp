/*
 * Fetches one page of museum skins. page() posts the query's GraphQL request, retrying once after
 * a busy status, decodes the reply on a worker thread and stores the result in the optional result
 * cache, while cachedPage() reads that cache alone. decodePage checks the envelope's shape before
 * its errors and data, then keeps only rows typed as classic skins that pass the acceptance and
 * NSFW filters. retryDelay turns a Retry-After header into a bounded wait.
 */
#include "SkinMuseum/MuseumClient.h"

#include "SkinMuseum/MuseumConstants.h"
#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/MuseumResultCache.h"
#include "SkinMuseum/MuseumTransport.h"
#include "SkinMuseum/MuseumSend.h"

#include "Support/Sleeper.h"
#include "Support/ThreadHop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace SkinMuseum {

namespace {

// The rows of a reply and the listing's size, once the envelope has passed its shape checks.
struct MuseumReplyRows {
    QJsonArray rows;
    std::optional<qint64> total;
};

// Missing keys and explicit nulls are treated alike throughout the envelope checks.
bool museumReplyIsAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// An array, or no rows when missing or null; anything else fails the envelope.
QJsonArray museumReplyRowArray(const QJsonValue& value)
{
    if (museumReplyIsAbsent(value))
        return {};
    if (!value.isArray())
        throw MuseumError::decoding();
    return value.toArray();
}

std::optional<MuseumSkin> museumReplySkin(const QJsonValue& row)
{
    if (!row.isObject())
        return std::nullopt;
    const QJsonObject object = row.toObject();
    const QJsonValue typeName = object.value(QLatin1String("__typename"));
    // Rows of any other GraphQL type are dropped, not failed.
    if (!typeName.isString() || typeName.toString() != u"ClassicSkin")
        return std::nullopt;
    return MuseumSkin::fromJson(object);
}

} // namespace

MuseumClient::MuseumClient(MuseumTransport& transport, QString userAgent, QUrl endpoint,
                           std::shared_ptr<MuseumResultCache> resultCache, Support::Sleeper& sleeper)
    : transport_(transport),
      userAgent_(std::move(userAgent)),
      endpoint_(std::move(endpoint)),
      resultCache_(std::move(resultCache)),
      sleeper_(sleeper)
{
}

QUrl MuseumClient::defaultEndpoint()
{
    return QUrl(QString::fromLatin1(MuseumConstants::endpoint));
}

QCoro::Task<MuseumPage> MuseumClient::page(MuseumQuery query, Support::CancellationToken token)
{
    // A failure in posting or decoding propagates before the cache is touched, so only decoded
    // pages are stored.
    auto posting = post(query.request(), token);
    QByteArray body = co_await std::move(posting);
    auto decoding = Support::runOnWorker([body = std::move(body), query] { return decodePage(body, query); });
    MuseumPage page = co_await std::move(decoding);
    if (resultCache_) {
        auto storing = resultCache_->store(page, query.cacheKey());
        co_await std::move(storing);
    }
    co_return page;
}

QCoro::Task<std::optional<MuseumCachedPage>> MuseumClient::cachedPage(MuseumQuery query)
{
    if (!resultCache_)
        co_return std::nullopt;
    auto reading = resultCache_->page(query.cacheKey());
    co_return co_await std::move(reading);
}

MuseumRequest MuseumClient::makeRequest(const GraphQLRequest& request) const
{
    MuseumRequest made;
    made.method = "POST";
    made.url = endpoint_;
    made.headers = {
        {"Content-Type", "application/json"},
        {"Accept", "application/json"},
        {"User-Agent", userAgent_.toUtf8()},
    };
    made.body = QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact);
    made.idleTimeout = requestTimeout;
    made.maxBodyBytes = maxReplyBytes;
    return made;
}

QCoro::Task<QByteArray> MuseumClient::post(GraphQLRequest request, Support::CancellationToken token)
{
    const MuseumRequest made = makeRequest(request);
    bool retried = false;
    for (;;) {
        // MuseumError::decoding() is the error handed to this send; by the client's contract, an
        // over-long body fails as decoding.
        auto sending = museumSend(transport_, made, MuseumError::decoding(), token);
        MuseumResponse response = co_await std::move(sending);
        // Only the first busy reply waits and retries; a second 429 or 503 falls through to
        // http(status). The token is passed to the wait as well.
        if ((response.status == 429 || response.status == 503) && !retried) {
            auto waiting = sleeper_.sleep(retryDelay(response), token);
            co_await std::move(waiting);
            retried = true;
            continue;
        }
        if (response.status >= 200 && response.status <= 299)
            co_return std::move(response.body);
        throw MuseumError::http(response.status);
    }
}

std::chrono::seconds MuseumClient::retryDelay(const MuseumResponse& response)
{
    constexpr std::chrono::seconds fallback{1};
    const std::optional<QByteArray> header = response.header("Retry-After");
    if (!header)
        return fallback;
    QByteArrayView text(*header);
    // Example: " 30\t" trims to "30", which is past the cap and yields 10 s; "1.5", "abc" or a
    // lone "+" yield 1 s.
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    if (text.isEmpty())
        return fallback;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return fallback;
    // The magnitude must fit the signed 64-bit range: 2^63 - 1, or 2^63 for a negative number.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return fallback;
        const quint64 digit = quint64(c - '0');
        // Tests magnitude*10+digit <= limit without overflowing: with limit 2^63,
        // "-9223372036854775808" is accepted, and any longer digit string falls back.
        if (magnitude > (limit - digit) / 10)
            return fallback;
        magnitude = magnitude * 10 + digit;
    }
    // A well-formed negative wait means retry at once.
    if (negative)
        return std::chrono::seconds{0};
    if (magnitude > quint64(maxRetryAfter.count()))
        return maxRetryAfter;
    return std::chrono::seconds{qint64(magnitude)};
}

MuseumPage MuseumClient::decodePage(const QByteArray& body, const MuseumQuery& query)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Malformed JSON, or a top-level array or scalar, fails as decoding.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw MuseumError::decoding();
    const QJsonObject envelope = document.object();

    // The whole shape first, then the errors, then the data.
    std::optional<QString> firstMessage;
    const QJsonValue errors = envelope.value(QLatin1String("errors"));
    // Every error entry is shape-checked before any is reported, so one malformed entry makes the
    // reply a decoding failure rather than graphQL; only the first message is kept.
    if (!museumReplyIsAbsent(errors)) {
        if (!errors.isArray())
            throw MuseumError::decoding();
        for (const QJsonValue& error : errors.toArray()) {
            // toObject() of a non-object gives an empty object, so this lookup is harmless ahead
            // of the isObject check below.
            const QJsonValue message = error.toObject().value(QLatin1String("message"));
            if (!error.isObject() || !message.isString())
                throw MuseumError::decoding();
            if (!firstMessage)
                firstMessage = message.toString();
        }
    }

    const QJsonValue data = envelope.value(QLatin1String("data"));
    const bool hasData = !museumReplyIsAbsent(data);
    bool hasSkins = false;
    MuseumReplyRows reply;
    if (hasData) {
        if (!data.isObject())
            throw MuseumError::decoding();
        const QJsonObject dataObject = data.toObject();
        // Search replies carry a bare row list with no count; browse replies carry a connection
        // object with an optional count and nodes.
        if (query.kind() == MuseumQuery::Kind::search) {
            reply.rows = museumReplyRowArray(dataObject.value(QLatin1String("search_classic_skins")));
        } else {
            const QJsonValue skins = dataObject.value(QLatin1String("skins"));
            hasSkins = !museumReplyIsAbsent(skins);
            if (hasSkins) {
                if (!skins.isObject())
                    throw MuseumError::decoding();
                const QJsonObject connection = skins.toObject();
                const QJsonValue count = connection.value(QLatin1String("count"));
                if (!museumReplyIsAbsent(count)) {
                    // A present count that museumCountFromJson cannot read fails the whole reply.
                    reply.total = museumCountFromJson(count);
                    if (!reply.total)
                        throw MuseumError::decoding();
                }
                reply.rows = museumReplyRowArray(connection.value(QLatin1String("nodes")));
            }
        }
    }

    // Errors win over data: a reply with both errors and valid data still throws graphQL, but only
    // after the data's shape has also passed.
    if (firstMessage)
        throw MuseumError::graphQL(*firstMessage);
    if (!hasData)
        throw MuseumError::decoding();
    // A browse reply needs its skins object; search takes a missing list as zero rows.
    if (query.kind() == MuseumQuery::Kind::browse && !hasSkins)
        throw MuseumError::decoding();

    MuseumPage page;
    page.total = reply.total;
    for (const QJsonValue& row : std::as_const(reply.rows)) {
        std::optional<MuseumSkin> skin = museumReplySkin(row);
        if (!skin || !skin->isAcceptable())
            continue;
        if (!query.includeNSFW() && skin->nsfw == true)
            continue;
        page.skins.append(std::move(*skin));
    }
    // hasMore counts raw rows, including those filtered out above, so dropping skins does not end
    // paging early.
    const qint64 rowCount = reply.rows.size();
    // Example: first 60, offset 120, 60 rows and total 180 give 120 + 60 < 180, which is false, so
    // browsing stops; with no total, a full page means more.
    if (query.kind() == MuseumQuery::Kind::search)
        page.hasMore = rowCount >= query.first();
    else
        page.hasMore = rowCount >= query.first() && (!page.total || query.offset() + rowCount < *page.total);
    return page;
}

} // namespace SkinMuseum
