// Keeps queue.json in step with the local play queue without writing on every small edit.
//
// start() takes the baseline (the queue as restored at launch) and begins watching the
// player's queueChanged() through a queued connection, so each change step runs after its
// change is complete. A change step cancels the waiting save and arms a new one that sleeps
// `delay` on the injected sleeper: a burst of changes within the delay gives one write, `delay`
// after the last. The write step takes the snapshot on the main thread and hands it to the
// serial writer (QueueWriter); encoding and the disk happen there.
//
// flush() (at quit) and saveNow() (after a load that dropped entries) hand the newest snapshot
// to the same writer, behind any write in flight, and wait for it at most `flushBound`; past
// the bound they log and return, and the write still lands in order. flush() writes nothing
// only while no write has begun and the queue equals the baseline.
//
// Every failure is logged at error level in "co.quorbel.tavlen.QueueAutosaver" as "could not
// save the queue: <description>"; there is no retry. saveCount counts writes begun, failed
// ones too. Main thread.
#pragma once

#include "LocalPlayback/QueueSnapshot.h"
#include "LocalPlayback/QueueStore.h"
#include "LocalPlayback/QueueWriter.h"
#include "Support/CancellationSource.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
}

namespace LocalPlayback {

class LocalPlayerOutput;

class QueueAutosaver final : public QObject {
    Q_OBJECT

public:
    // `output` and `sleeper` must outlive the autosaver; the real sleeper (steady clock) when
    // none is given. `save` replaces QueueStore::save (tests hold or fail writes with it).
    QueueAutosaver(LocalPlayerOutput& output, QueueStore store, std::chrono::milliseconds delay,
                   Support::Sleeper* sleeper = nullptr,
                   std::chrono::milliseconds flushBound = std::chrono::seconds(1),
                   QueueWriter::SaveFunction save = {}, QObject* parent = nullptr);
    ~QueueAutosaver() override;

    // Takes the baseline and begins watching; only the first call does anything.
    void start();
    // Drops the waiting save and writes now, unless no write has begun and the queue equals
    // the baseline.
    void flush();
    // Drops the waiting save and writes now.
    void saveNow();

    int saveCount() const { return saveCount_; }

private:
    void queueChanged();
    QCoro::Task<void> saveAfterDelay(Support::CancellationToken token);
    void save();
    void writeAndWait(QueueSnapshot snapshot);

    LocalPlayerOutput& output_;
    QueueStore store_;
    std::chrono::milliseconds delay_;
    Support::Sleeper& sleeper_;
    std::chrono::milliseconds flushBound_;
    QueueWriter writer_;
    bool started_ = false;
    Support::CancellationSource pending_;
    std::optional<QueueSnapshot> baseline_;
    int saveCount_ = 0;
};

} // namespace LocalPlayback
