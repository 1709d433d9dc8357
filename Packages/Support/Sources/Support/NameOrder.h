// The order in which the file browser lists names, used for the queue's sort and the import's
// folder walk: the default locale's collation, case-insensitive, with runs of digits compared by
// value ("Track 9" before "Track 10"). Stable: equal names keep their given order.
//
// A NameOrder holds its collator, set up once, for any number of lists (a folder walk sorts
// one listing per folder); it is for one thread at a time. A short list is sorted by comparing
// names, a longer one by a collation key made once per name: the two give the same order.
#pragma once

#include <QCollator>
#include <QList>
#include <QStringList>

namespace Support {

class NameOrder {
public:
    NameOrder();

    // The positions of `names`, sorted.
    QList<int> order(const QStringList& names) const;

    // The same, with a collator of its own.
    static QList<int> sorted(const QStringList& names);

    // Lists longer than this are sorted by collation keys.
    static constexpr qsizetype longestComparedList = 64;

private:
    QCollator collator_;
};

} // namespace Support
