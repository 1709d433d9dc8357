// The order in which the file browser lists names, used for the queue's sort and the import's
// folder walk: the default locale's collation, case-insensitive, with runs of digits compared by
// value ("Track 9" before "Track 10"). Stable: equal names keep their given order.
#pragma once

#include <QList>
#include <QStringList>

namespace Support {

struct NameOrder {
    // The positions of `names`, sorted. Each name's collation key is made once.
    static QList<int> sorted(const QStringList& names);
};

} // namespace Support
