/*
 * Holds the value map that every store shares and applies changes to it. Reads take only
 * `valuesMutex_` and answer straight from `values_`. `set()` and `remove()` both go through
 * `write()`, which edits the map, copies it, hands the copy to the subclass's `keep()` and then
 * emits `changed()`. The typed getters all go through `read()`, which compares the stored type
 * with the one asked for and lets only an integer pass as a double.
 */
#include "Support/Defaults.h"
#include "Support/DefaultsError.h"
#include "Support/DefaultsValue.h"

#include <QMutexLocker>

namespace Support {

Defaults::Defaults(QVariantMap initial, QObject* parent) : QObject(parent), values_(std::move(initial)) {}

Defaults::~Defaults() = default;

QVariant Defaults::value(const QString& key) const
{
    QMutexLocker lock(&valuesMutex_);
    return values_.value(key);
}

bool Defaults::contains(const QString& key) const
{
    QMutexLocker lock(&valuesMutex_);
    return values_.contains(key);
}

void Defaults::set(const QString& key, const QVariant& value)
{
    const std::optional<QVariant> normal = DefaultsValue::normalized(value);
    if (!normal)
        throw DefaultsError(DefaultsError::Kind::unsupportedValue, key);
    write(key, normal);
}

void Defaults::remove(const QString& key)
{
    write(key, std::nullopt);
}

void Defaults::write(const QString& key, const std::optional<QVariant>& value)
{
    // `writeMutex_` is taken before the values lock and held through `keep()`. If it were released
    // after the copy, two writers could call `keep()` in the other order and the store would end
    // up keeping the older snapshot.
    QMutexLocker writing(&writeMutex_);
    QVariantMap snapshot;
    {
        QMutexLocker lock(&valuesMutex_);
        const auto found = values_.constFind(key);
        // Removing a key that is absent returns here before any snapshot, so nothing is kept and
        // `changed()` is not emitted.
        if (!value) {
            if (found == values_.constEnd())
                return;
            values_.remove(key);
        } else {
            // Setting the value a key already holds (same type, same value per
            // `DefaultsValue::same`) returns early in the same way. An integer 1 replacing a
            // double 1.0 still counts as a change.
            if (found != values_.constEnd() && DefaultsValue::same(found.value(), *value))
                return;
            values_.insert(key, *value);
        }
        // The copy is taken while the values lock is held, so `keep()` runs on a consistent map
        // without blocking readers during the keep.
        snapshot = values_;
    }
    keep(snapshot);
    // `writeMutex_` is released before the signal, so a slot connected directly that calls `set()`
    // again does not block on a non-recursive mutex this thread already holds.
    writing.unlock();
    Q_EMIT changed(key);
}

template <typename T>
DefaultsRead<T> Defaults::read(const QString& key, int typeId) const
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return DefaultsRead<T>::absent();
    if (stored.typeId() == typeId)
        return DefaultsRead<T>::found(stored.value<T>());
    // The only conversion allowed: a stored integer 3 asked for as a double gives 3.0. Any other
    // mismatch, such as a bool read as an integer, reports `wrongType`.
    if (typeId == QMetaType::Double && stored.typeId() == QMetaType::LongLong)
        return DefaultsRead<T>::found(stored.value<T>());
    return DefaultsRead<T>::wrongType();
}

DefaultsRead<bool> Defaults::boolValue(const QString& key) const
{
    return read<bool>(key, QMetaType::Bool);
}

DefaultsRead<qint64> Defaults::integerValue(const QString& key) const
{
    return read<qint64>(key, QMetaType::LongLong);
}

DefaultsRead<double> Defaults::doubleValue(const QString& key) const
{
    return read<double>(key, QMetaType::Double);
}

DefaultsRead<QString> Defaults::stringValue(const QString& key) const
{
    return read<QString>(key, QMetaType::QString);
}

DefaultsRead<QByteArray> Defaults::dataValue(const QString& key) const
{
    return read<QByteArray>(key, QMetaType::QByteArray);
}

DefaultsRead<QVariantList> Defaults::listValue(const QString& key) const
{
    return read<QVariantList>(key, QMetaType::QVariantList);
}

DefaultsRead<QVariantMap> Defaults::dictionaryValue(const QString& key) const
{
    return read<QVariantMap>(key, QMetaType::QVariantMap);
}

} // namespace Support
