/*
 * Parses the feed JSON field by field and throws badFeed naming the first field that fails. It
 * then rebuilds the signed statement from the parsed values, so the signature is checked against
 * their plain forms rather than the feed's own text.
 */
#include "Updates/UpdateFeed.h"

#include "Updates/UpdateError.h"
#include "Updates/UpdateSignature.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace Tavlen {

namespace {

[[noreturn]] void updateFeedRefuse(const QString& field)
{
    throw UpdateError(UpdateError::Kind::badFeed, field);
}

} // namespace

UpdateFeed UpdateFeed::parse(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Malformed JSON and a well-formed top-level array both fail here with the same field name.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        updateFeedRefuse(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();

    UpdateFeed feed;
    const QJsonValue version = object.value(u"version");
    if (!version.isString())
        updateFeedRefuse(QStringLiteral("version"));
    qsizetype suffixIndex = 0;
    // suffixIndex marks where the numbers stop. Requiring it to reach the end refuses "1.4.0-beta"
    // (suffixIndex 5, size 10), whose trailing text fromString would otherwise drop.
    feed.version = QVersionNumber::fromString(version.toString(), &suffixIndex);
    if (feed.version.isNull() || suffixIndex != version.toString().size())
        updateFeedRefuse(QStringLiteral("version"));

    const QJsonValue url = object.value(u"url");
    if (!url.isString())
        updateFeedRefuse(QStringLiteral("url"));
    feed.url = QUrl(url.toString(), QUrl::StrictMode);
    if (!feed.url.isValid() || feed.url.host().isEmpty())
        updateFeedRefuse(QStringLiteral("url"));

    const QJsonValue length = object.value(u"length");
    // A missing or non-numeric length reads as NaN, which the finite test refuses. 12345678.5
    // fails the floor test, 0 fails the lower bound, and anything above maxLengthBytes fails the
    // upper.
    const double lengthValue = length.toDouble(std::nan(""));
    if (!length.isDouble() || !std::isfinite(lengthValue) || lengthValue != std::floor(lengthValue) ||
        lengthValue < 1 || lengthValue > double(maxLengthBytes))
        updateFeedRefuse(QStringLiteral("length"));
    feed.lengthBytes = qint64(lengthValue);

    const QJsonValue sha256 = object.value(u"sha256");
    const QString sha256Text = sha256.toString();
    // all_of over an empty string is true, so a missing sha256 is caught by the isString and
    // 64-character tests instead.
    const bool isHex = std::all_of(sha256Text.cbegin(), sha256Text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if (!sha256.isString() || sha256Text.size() != 64 || !isHex)
        updateFeedRefuse(QStringLiteral("sha256"));
    feed.sha256 = QByteArray::fromHex(sha256Text.toLatin1());

    const QJsonValue signature = object.value(u"signature");
    if (!signature.isString())
        updateFeedRefuse(QStringLiteral("signature"));
    // AbortOnBase64DecodingErrors makes any non-base64 character fail the decode rather than be
    // skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(signature.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64)
        updateFeedRefuse(QStringLiteral("signature"));
    feed.signature = decoded.decoded;
    return feed;
}

QByteArray UpdateFeed::statement() const
{
    // Version 1.4.0 with length 12345678 gives "tavlen-update\n1.4.0\n12345678\n<64 hex
    // digits>\n". toHex writes lower case whatever case the feed used, and the url is not part of
    // it.
    return "tavlen-update\n" + version.toString().toUtf8() + '\n' + QByteArray::number(lengthBytes) + '\n' +
           sha256.toHex() + '\n';
}

bool UpdateFeed::isSignedBy(const QByteArray& publicKey) const
{
    return UpdateSignature::verify(statement(), signature, publicKey);
}

} // namespace Tavlen
