#include "Support/NameOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace Support {

QList<int> NameOrder::sorted(const QStringList& names)
{
    // Qt 6.4's collator ignores numeric mode for the C locale (no LANG set), where "Track 10"
    // would sort before "Track 2"; the ordering then follows English rules.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.append(collator.sortKey(name));

    QList<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

} // namespace Support
