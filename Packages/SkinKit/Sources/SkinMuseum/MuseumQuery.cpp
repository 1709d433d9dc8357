/*
 * Builds the two GraphQL documents, turns a query into the request the client posts, and derives
 * the result-cache key from that request. Because cacheKey hashes the request itself, two queries
 * share a cache file only when they would send identical requests. qHash reads the stored fields
 * instead, the same ones operator== compares.
 */
#include "SkinMuseum/MuseumQuery.h"

#include "Support/HashCombine.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace SkinMuseum {

namespace {

// Both documents ask for the same skin fields, so search rows and browse rows decode alike.
const QString& museumQuerySkinSelection()
{
    static const QString selection = QStringLiteral(
        "__typename md5 filename(normalize_extension: true, include_museum_id: true) screenshot_url "
        "download_url museum_url nsfw");
    return selection;
}

} // namespace

MuseumQuery MuseumQuery::search(QString text, qint64 offset, qint64 first, bool includeNSFW)
{
    return MuseumQuery(Kind::search, std::move(text), offset, first, includeNSFW);
}

MuseumQuery MuseumQuery::browse(qint64 offset, qint64 first, bool includeNSFW)
{
    return MuseumQuery(Kind::browse, {}, offset, first, includeNSFW);
}

// Built on the first call and kept; C++ runs a function-local static's initialization once, even
// when several threads call at the same time.
const QString& MuseumQuery::searchText()
{
    static const QString text =
        QStringLiteral("query MuseumSearch($query: String!, $first: Int!, $offset: Int!, $nsfw: Boolean) {\n"
                       "  search_classic_skins(query: $query, first: $first, offset: $offset, nsfw: $nsfw) { ")
        + museumQuerySkinSelection() + QStringLiteral(" }\n}");
    return text;
}

const QString& MuseumQuery::browseText()
{
    static const QString text =
        QStringLiteral("query MuseumBrowse($first: Int!, $offset: Int!, $filter: SkinsFilterOption) {\n"
                       "  skins(first: $first, offset: $offset, filter: $filter) { count nodes { ")
        + museumQuerySkinSelection() + QStringLiteral(" } }\n}");
    return text;
}

GraphQLRequest MuseumQuery::request() const
{
    GraphQLRequest request;
    request.variables.insert(QStringLiteral("first"), first_);
    request.variables.insert(QStringLiteral("offset"), offset_);
    // Including NSFW skins leaves both "nsfw" and "filter" out of the request rather than sending
    // a permissive value.
    if (kind_ == Kind::search) {
        request.operationName = QStringLiteral("MuseumSearch");
        request.query = searchText();
        request.variables.insert(QStringLiteral("query"), text_);
        if (!includeNSFW_)
            request.variables.insert(QStringLiteral("nsfw"), false);
    } else {
        request.operationName = QStringLiteral("MuseumBrowse");
        request.query = browseText();
        // The document declares $filter as the SkinsFilterOption enum, so APPROVED is passed as a
        // GraphQLEnumValue rather than as a plain string.
        if (!includeNSFW_)
            request.variables.insert(QStringLiteral("filter"), GraphQLEnumValue{QStringLiteral("APPROVED")});
    }
    return request;
}

QString MuseumQuery::cacheKey() const
{
    // QJsonObject keeps its keys sorted, so the compact text is sorted at every level.
    const QByteArray json = QJsonDocument(request().toJson()).toJson(QJsonDocument::Compact);
    // Sixty-four lower-case hex characters come from the 32 digest bytes, which is exactly what
    // the result cache's key check accepts.
    return QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex());
}

size_t qHash(const MuseumQuery& query, size_t seed)
{
    return Support::hashFields(seed, int(query.kind()), query.text(), query.offset(), query.first(), query.includeNSFW());
}

} // namespace SkinMuseum
