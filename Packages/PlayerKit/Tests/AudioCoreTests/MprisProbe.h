// The client side of the MPRIS tests: asynchronous calls from a second connection, answered
// while this thread's event loop runs (the adapter serves on this same thread, so a blocking
// call would never be answered), and a record of the signals the adapter sends.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <functional>

class MprisProbe : public QObject {
    Q_OBJECT

public:
    explicit MprisProbe(QDBusConnection client);

    // Runs the event loop until `done` holds or 10 s have passed; false on the timeout.
    static bool waitUntil(const std::function<bool()>& done);

    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    QVariant property(const QString& interface, const QString& name);
    QVariant playerProperty(const QString& name);
    QVariantMap metadata();
    QDBusMessage setProperty(const QString& interface, const QString& name, const QVariant& value);
    // A call that the adapter answers, so every signal sent before it has arrived.
    void sync();

    QList<QVariantMap> changes; // PropertiesChanged of the player interface, in order
    QList<qlonglong> seeks;

public Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);
    void onSeeked(qlonglong position);

private:
    QDBusConnection client_;
};
