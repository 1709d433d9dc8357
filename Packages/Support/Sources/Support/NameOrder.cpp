#include "Support/NameOrder.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

namespace Support {

namespace {

// Qt 6.4's collator ignores numeric mode for the C locale (no LANG set), where "Track 10" would
// sort before "Track 2"; the ordering then follows English rules.
QLocale nameOrderLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

NameOrder::NameOrder() : collator_(nameOrderLocale())
{
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

QList<int> NameOrder::order(const QStringList& names) const
{
    QList<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    if (names.size() <= longestComparedList) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return collator_.compare(names[a], names[b]) < 0; });
        return order;
    }
    QList<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.append(collator_.sortKey(name));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

QList<int> NameOrder::sorted(const QStringList& names)
{
    return NameOrder().order(names);
}

} // namespace Support
