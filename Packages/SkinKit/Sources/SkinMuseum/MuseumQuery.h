// One page of museum results: a page of a text search or of the whole listing ("browse"), with
// or without skins the service flags as not safe for work. It turns into the GraphQL request the
// client posts and into the key the result cache files the page under.
#pragma once

#include "SkinMuseum/GraphQLRequest.h"

#include <QString>

namespace SkinMuseum {

class MuseumQuery {
public:
    enum class Kind { search, browse };

    // The museum grid's page size.
    static constexpr qint64 pageSize = 60;

    // `text` is sent as given (not trimmed).
    static MuseumQuery search(QString text, qint64 offset, qint64 first, bool includeNSFW);
    static MuseumQuery browse(qint64 offset, qint64 first, bool includeNSFW);

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }
    qint64 offset() const { return offset_; }
    qint64 first() const { return first_; }
    bool includeNSFW() const { return includeNSFW_; }

    // "MuseumSearch" or "MuseumBrowse" with its document and variables; without NSFW skins a
    // search carries "nsfw": false and a browse "filter": APPROVED.
    GraphQLRequest request() const;
    // 64 lower-case hex: SHA-256 of the request as compact JSON with keys sorted at every level.
    QString cacheKey() const;

    // The two documents, built once.
    static const QString& searchText();
    static const QString& browseText();

    friend bool operator==(const MuseumQuery&, const MuseumQuery&) = default;

private:
    MuseumQuery(Kind kind, QString text, qint64 offset, qint64 first, bool includeNSFW)
        : kind_(kind), text_(std::move(text)), offset_(offset), first_(first), includeNSFW_(includeNSFW)
    {
    }

    Kind kind_;
    QString text_;
    qint64 offset_;
    qint64 first_;
    bool includeNSFW_;
};

size_t qHash(const MuseumQuery& query, size_t seed = 0);

} // namespace SkinMuseum
