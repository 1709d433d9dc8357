/*
 * Brings Qt values into the store's value model and compares values of that model. `normalized`
 * widens the integer and float types, turns string lists and hashes into lists and dictionaries,
 * and recurses into containers; the whole value fails when any nested item falls outside the
 * model. `same` checks the type first, then walks lists and dictionaries element by element. It
 * treats two NaNs as equal, so that storing NaN again is not taken for a change.
 */
#include "Support/DefaultsValue.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace Support::DefaultsValue {

std::optional<QVariant> normalized(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // An unsigned value above the qint64 maximum cannot be represented. For example 2^63 is
        // rejected, while 2^63 − 1 is kept.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(qint64(value.toULongLong()));
    case QMetaType::Double:
    // A float is widened to double, so it compares and encodes like any other double.
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& item : value.toStringList())
            list.append(item);
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            auto inner = normalized(item);
            if (!inner)
                return std::nullopt;
            list.append(*inner);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap:
    // A hash is read through `toMap()`, which sorts its keys. One unconvertible nested value
    // rejects the whole dictionary.
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            auto inner = normalized(it.value());
            if (!inner)
                return std::nullopt;
            map.insert(it.key(), *inner);
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

// `Defaults::write` relies on this to decide whether a set is an effective change.
bool same(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // NaN never equals itself. Without this case, every set of NaN would be kept and signalled
        // as a change.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i]))
                return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        // Key lists are compared in order. `QVariantMap` sorts its keys, so the same key set
        // always gives the same list.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!same(it.value(), y.value(it.key())))
                return false;
        return true;
    }
    default:
        // Every remaining type uses QVariant equality. The types are already known to match here,
        // so a bool never equals an integer.
        return a == b;
    }
}

} // namespace Support::DefaultsValue
