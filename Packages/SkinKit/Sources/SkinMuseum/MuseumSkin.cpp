/*
 * Parses, checks and writes museum skin records. fromJson rejects a row at its first missing or
 * mistyped field and reads all three addresses through museumURLFromText. isAcceptable adds the
 * MD5 and https tests on top of an already parsed skin. toJson writes back the same keys that
 * fromJson reads, so a written object parses again into an equal skin.
 */
#include "SkinMuseum/MuseumSkin.h"

#include "Support/HashCombine.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace SkinMuseum {

namespace {

bool museumSkinHasHTTPS(const QUrl& url)
{
    // The scheme is compared lower-cased, so "HTTPS" passes as well; an address with no scheme
    // gives an empty text and fails.
    return url.scheme().toLower() == u"https";
}

std::optional<QUrl> museumSkinURLField(const QJsonObject& object, QLatin1String key)
{
    // A missing key, a number or a null all fail here, which makes fromJson reject the whole row
    // instead of keeping an empty address.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return museumURLFromText(value.toString());
}

} // namespace

std::optional<QUrl> museumURLFromText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool MuseumSkin::isValidMD5(const QString& text)
{
    // Works on UTF-8 bytes, so a non-ASCII character can never pass the range test; upper-case hex
    // such as "ABCD…" is rejected too.
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() != 32)
        return false;
    for (const char c : bytes)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool MuseumSkin::isAcceptable() const
{
    return isValidMD5(md5) && museumSkinHasHTTPS(screenshotURL) && museumSkinHasHTTPS(downloadURL)
        && museumSkinHasHTTPS(museumURL);
}

QString MuseumSkin::displayName() const
{
    // Static, so the pattern is built once. It is anchored at the end: "Cool_[S12].wsz" becomes
    // "Cool_[S12]" after the extension is cut, then "Cool".
    static const QRegularExpression museumTag(QStringLiteral("_\\[S\\d+\\]$"));
    QString name = filename;
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only a dot after the first character cuts, so a name such as ".wsz" is kept whole instead of
    // becoming empty.
    if (dot > 0)
        name.truncate(dot);
    const QRegularExpressionMatch match = museumTag.match(name);
    if (match.hasMatch())
        name.truncate(match.capturedStart());
    return name;
}

std::optional<MuseumSkin> MuseumSkin::fromJson(const QJsonObject& object)
{
    MuseumSkin skin;
    const QJsonValue md5 = object.value(QLatin1String("md5"));
    if (!md5.isString())
        return std::nullopt;
    skin.md5 = md5.toString();
    const QJsonValue filename = object.value(QLatin1String("filename"));
    if (!filename.isString())
        return std::nullopt;
    skin.filename = filename.toString();
    // A bool sets nsfw, a null or missing key leaves it unknown (nullopt), and any other type such
    // as a string rejects the row.
    const QJsonValue nsfw = object.value(QLatin1String("nsfw"));
    if (nsfw.isBool())
        skin.nsfw = nsfw.toBool();
    else if (!nsfw.isNull() && !nsfw.isUndefined())
        return std::nullopt;
    const auto screenshot = museumSkinURLField(object, QLatin1String("screenshot_url"));
    if (!screenshot)
        return std::nullopt;
    const auto download = museumSkinURLField(object, QLatin1String("download_url"));
    if (!download)
        return std::nullopt;
    const auto museum = museumSkinURLField(object, QLatin1String("museum_url"));
    if (!museum)
        return std::nullopt;
    // The addresses are stored only once all three have parsed, and the skin is returned only when
    // every field passed.
    skin.screenshotURL = *screenshot;
    skin.downloadURL = *download;
    skin.museumURL = *museum;
    return skin;
}

QJsonObject MuseumSkin::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1String("md5"), md5);
    object.insert(QLatin1String("filename"), filename);
    object.insert(QLatin1String("screenshot_url"), QString::fromUtf8(screenshotURL.toEncoded(QUrl::FullyEncoded)));
    object.insert(QLatin1String("download_url"), QString::fromUtf8(downloadURL.toEncoded(QUrl::FullyEncoded)));
    object.insert(QLatin1String("museum_url"), QString::fromUtf8(museumURL.toEncoded(QUrl::FullyEncoded)));
    // An unknown nsfw is left out, so reading the object back leaves it unknown; a known false is
    // written as false.
    if (nsfw)
        object.insert(QLatin1String("nsfw"), *nsfw);
    return object;
}

size_t qHash(const MuseumSkin& skin, size_t seed)
{
    // Hashes all six fields, the same ones the defaulted equality compares, so equal skins hash
    // alike.
    return Support::hashFields(seed, skin.md5, skin.filename, skin.screenshotURL, skin.downloadURL,
                               skin.museumURL, skin.nsfw);
}

} // namespace SkinMuseum
