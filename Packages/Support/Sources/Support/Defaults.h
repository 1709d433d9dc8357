// The user-defaults store: the settings of the system, by key, read once at start and kept
// when they change. Values are the store's types (DefaultsValue.h): bool, integer
// (qint64), double, string, data, list and dictionary. Keys are the settings' own names.
//
// This class holds everything the stores share (the values, typed reads, change detection and
// the signal); a store only says how a new snapshot of all values is kept: JsonFileDefaults in
// the config folder, InMemoryDefaults for tests.
//
// Reads are always answered from memory. A store may keep a snapshot later than the change
// (JsonFileDefaults gathers the changes of a short while into one file write); flush() keeps
// what is still waiting at once.
//
// Threads: every member may be called from any thread. Writes are serialised: each set() or
// remove() updates the values, hands the store the complete new snapshot, then emits changed()
// on the writing thread, so the store keeps the newest snapshot last.
#pragma once

#include "Support/DefaultsRead.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Support {

class Defaults : public QObject {
    Q_OBJECT

public:
    ~Defaults() override;

    // The stored value; an invalid QVariant when the key is absent.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;

    // Stores `value` (converted to the store's types; see DefaultsValue::normalized). Setting
    // the value a key already holds (same type, same value) changes nothing and emits nothing.
    // Throws DefaultsError for a value of another type, storing nothing.
    void set(const QString& key, const QVariant& value);

    // Removes the key; nothing happens when it is absent.
    void remove(const QString& key);

    // Keeps a snapshot the store still holds back, now, on the calling thread, and returns once
    // it is kept. The quit path calls it after its last change. Nothing to do by default.
    virtual void flush() {}

    // Typed reads: absent, a value of another type, or the value. An integer also reads as a
    // double; nothing else converts.
    DefaultsRead<bool> boolValue(const QString& key) const;
    DefaultsRead<qint64> integerValue(const QString& key) const;
    DefaultsRead<double> doubleValue(const QString& key) const;
    DefaultsRead<QString> stringValue(const QString& key) const;
    DefaultsRead<QByteArray> dataValue(const QString& key) const;
    DefaultsRead<QVariantList> listValue(const QString& key) const;
    DefaultsRead<QVariantMap> dictionaryValue(const QString& key) const;

Q_SIGNALS:
    // Once per effective change of `key` (set to a different value or type, or removed).
    void changed(const QString& key);

protected:
    explicit Defaults(QVariantMap initial, QObject* parent = nullptr);

    // Keeps the complete set of values after a change. Called with writes serialised, on the
    // writing thread; must not throw (a store that fails to keep logs why).
    virtual void keep(const QVariantMap& values) = 0;

private:
    template <typename T>
    DefaultsRead<T> read(const QString& key, int typeId) const;
    void write(const QString& key, const std::optional<QVariant>& value);

    mutable QMutex valuesMutex_;
    QMutex writeMutex_;
    QVariantMap values_;
};

} // namespace Support
