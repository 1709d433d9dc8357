// logind for tests, on the process's private bus (DBusTestSupport's shared bus): it owns
// "org.freedesktop.login1" on a connection of its own while it lives and serves the Manager at
// /org/freedesktop/login1:
// - Inhibit: each lock handed out is the write end of a pipe whose read end stays here, so a
//   lock is released once every copy of the write end is closed (the read end then sees the
//   end); refused with AccessDenied when made with `refusesLocks`;
// - Properties.Get of "PreparingForSleep": the value set with setPreparingForSleep() (false at
//   first), or UnknownProperty while it is none, as a logind that does not tell; no answer at
//   all while setAnswersPreparingForSleep(false) is in force, as a logind too busy to answer
//   (the calls held then get NoReply when the fake goes);
// - the signal PrepareForSleep, sent by prepareForSleep() (or any signal by send()).
//
// The bus may call handleMessage() on a thread of its own: the state it touches is guarded.
// Every other member is called on the test's main thread.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QVariantList>

#include <optional>

namespace TavlenTestSupport {

class FakeLogind final : public QDBusVirtualObject {
public:
    static QString service() { return QStringLiteral("org.freedesktop.login1"); }
    static QString path() { return QStringLiteral("/org/freedesktop/login1"); }
    static QString managerInterface() { return QStringLiteral("org.freedesktop.login1.Manager"); }

    // Registers the object and takes the service's name on a new connection to the shared bus.
    explicit FakeLogind(bool refusesLocks = false);
    ~FakeLogind() override;
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    // False when the private bus did not start or the name could not be taken.
    bool isServing() const { return serving_; }

    // Sends PrepareForSleep(starting) from the Manager.
    void prepareForSleep(bool starting);
    // Sends the signal PrepareForSleep from the Manager's path with another interface or
    // arguments.
    void send(const QString& interface, const QVariantList& arguments);

    void setPreparingForSleep(std::optional<bool> preparing);
    void setAnswersPreparingForSleep(bool answers);
    // Properties.Get calls for "PreparingForSleep" answered so far, with a value or an error.
    int preparingForSleepReads() const;
    // Properties.Get calls for "PreparingForSleep" held without an answer so far.
    int unansweredPreparingForSleepReads() const;

    // The arguments of each Inhibit call, in order.
    QList<QVariantList> inhibitCalls() const;
    // Locks handed out, and whether the `index`th is still held by someone.
    qsizetype locks() const;
    bool held(qsizetype index) const;

    // QDBusVirtualObject
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void answerInhibit(const QDBusMessage& message, const QDBusConnection& connection);
    void answerGet(const QDBusMessage& message, const QDBusConnection& connection);

    QDBusConnection bus_;
    const bool refusesLocks_;
    bool serving_ = false;
    mutable QMutex mutex_;
    QList<QVariantList> inhibitCalls_;
    QList<int> readEnds_;
    std::optional<bool> preparingForSleep_ = false;
    bool answersPreparingForSleep_ = true;
    QList<QDBusMessage> unanswered_;
    int preparingForSleepReads_ = 0;
};

} // namespace TavlenTestSupport
