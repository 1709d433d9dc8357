// The user-defaults store of the application: a JSON file (DefaultsCodec.h) in the config
// folder, read once when the store is made and rewritten whole, atomically, after changes.
//
// A change is not written by the thread that makes it: an equalizer or volume drag sets a value
// per step, and a whole-file write with its flush to disk costs milliseconds (far more on a slow
// or network home). The first change after a write starts a timer of `writeDelay` on the store's
// thread (the one that made it, which runs an event loop); when it fires, the newest values are
// written on the store's own writer thread. Changes made meanwhile join that write, so a long
// drag writes twice a second and a crash loses at most the changes of the last `writeDelay`
// (and the write under way). flush() writes what is waiting at once; the quit path and the
// destructor call it.
//
// A value the file format cannot read (a hand edit, a tag it does not know) leaves only its key
// out: one line names the key, the other keys stay, and the next write leaves that value out.
// A file that cannot be read as defaults at all is never overwritten: it is renamed aside with a
// ".corrupt" suffix (a free name, so an older damaged copy stays too), one line is logged and
// the store starts empty. When even that rename fails, or the file exists but cannot be read,
// the store starts empty and does not write this run. A failed write is logged; the value stays
// in effect in memory and the next successful write keeps it.
#pragma once

#include "Support/ClockTimer.h"
#include "Support/Defaults.h"
#include "Support/SerialExecutor.h"
#include "Support/SystemClock.h"

#include <QMutex>

#include <chrono>
#include <optional>

namespace Support {

class JsonFileDefaults final : public Defaults {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds writeDelay{500};

    // "defaults.json" in AppPaths::configFolder().
    static QString standardPath();

    // `sleeper` times the delay before a write (a manual clock in tests).
    explicit JsonFileDefaults(const QString& path = standardPath(), Sleeper& sleeper = SystemClock::shared(),
                              QObject* parent = nullptr);
    // Writes what is still waiting.
    ~JsonFileDefaults() override;

    QString path() const { return path_; }
    // False when the file found at start could be neither read nor moved aside.
    bool isWritable() const { return writable_; }

    // Defaults
    void flush() override;

protected:
    // Defaults
    void keep(const QVariantMap& values) override;

private:
    struct Loaded {
        QVariantMap values;
        bool writable;
    };
    static Loaded load(const QString& path);
    JsonFileDefaults(const QString& path, Loaded loaded, Sleeper& sleeper, QObject* parent);

    // On the store's thread: the write follows `writeDelay` from now.
    void startWriteDelay();
    // Writes the waiting values, if any; on the writer thread or flush()'s caller.
    void writeWaiting();

    QString path_;
    bool writable_;
    Sleeper& sleeper_;
    ClockTimer writeDelayTimer_; // the store's thread only
    QMutex waitingMutex_;
    std::optional<QVariantMap> waiting_; // the newest values not yet written
    bool writeStarted_ = false;          // a write of `waiting_` is timed or queued
    QMutex fileMutex_;                   // one write at a time, taking `waiting_` inside it
    SerialExecutor writer_{QStringLiteral("Defaults")}; // last: finishes its queued writes first on destruction
};

} // namespace Support
