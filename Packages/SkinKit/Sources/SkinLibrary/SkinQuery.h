// One page request of the skin browser: search text, statuses, page size and offset. The query
// neither trims nor lower-cases its text; the store turns it into a full-text expression.
#pragma once

#include "SkinLibrary/SkinStatus.h"

#include "Support/HashCombine.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

namespace SkinLibrary {

struct SkinQuery {
    static constexpr qint64 minimumTextLength = 2;

    // The statuses of skins that can be applied: ok and partial.
    static QSet<SkinStatus> loadable() { return {SkinStatus::ok, SkinStatus::partial}; }

    QString text;
    QSet<SkinStatus> statuses;
    qint64 limit = 0;
    qint64 offset = 0;

    // True when the text has at least minimumTextLength user-perceived characters (grapheme
    // clusters: a letter with a combining accent counts once).
    bool hasText() const;

    friend bool operator==(const SkinQuery&, const SkinQuery&) = default;
    friend size_t qHash(const SkinQuery& q, size_t seed = 0)
    {
        return Support::hashFields(seed, q.text, q.statuses, q.limit, q.offset);
    }
};

} // namespace SkinLibrary
