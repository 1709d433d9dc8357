/*
 * Debounces queue saves for the local output: each queued queueChanged restarts a cancellable
 * sleep, and only a sleep that ends uncancelled takes a fresh snapshot and hands it to the writer.
 * flush and saveNow share writeAndWait, which cancels the waiting sleep, queues a write behind any
 * write in flight and blocks up to flushBound. saveCount_ and baseline_ together decide whether
 * flush may skip writing.
 */
#include "LocalPlayback/QueueAutosaver.h"

#include "AudioCore/Player/Player.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "Support/CancelledError.h"
#include "Support/Logging.h"
#include "Support/Sleeper.h"
#include "Support/SystemClock.h"

#include <QPointer>

TAVLEN_LOGGING_CATEGORY(lcQueueAutosaver, "QueueAutosaver")

namespace LocalPlayback {

QueueAutosaver::QueueAutosaver(LocalPlayerOutput& output, QueueStore store,
                               std::chrono::milliseconds delay, Support::Sleeper* sleeper,
                               std::chrono::milliseconds flushBound,
                               QueueWriter::SaveFunction save, QObject* parent)
    : QObject(parent), output_(output), store_(std::move(store)), delay_(delay),
      sleeper_(sleeper ? *sleeper : Support::SystemClock::shared()), flushBound_(flushBound),
      writer_(std::move(save), flushBound)
{
}

QueueAutosaver::~QueueAutosaver()
{
    // Cancelling wakes a sleeping save so that it returns instead of saving.
    pending_.cancel();
}

void QueueAutosaver::start()
{
    if (started_)
        return;
    started_ = true;
    // Taken before connecting, so the baseline is the queue as it stood when watching began.
    baseline_ = output_.queueSnapshot();
    connect(&output_.player(), &AudioCore::Player::queueChanged, this,
            &QueueAutosaver::queueChanged, Qt::QueuedConnection);
}

void QueueAutosaver::flush()
{
    pending_.cancel();
    QueueSnapshot snapshot = output_.queueSnapshot();
    if (saveCount_ == 0 && baseline_ && snapshot == *baseline_)
        return;
    writeAndWait(std::move(snapshot));
}

void QueueAutosaver::saveNow()
{
    pending_.cancel();
    writeAndWait(output_.queueSnapshot());
}

void QueueAutosaver::queueChanged()
{
    pending_.cancel();
    // A fresh source per change: the old token stays cancelled, so only the newest sleep can save.
    pending_ = Support::CancellationSource();
    saveAfterDelay(pending_.token());
}

QCoro::Task<void> QueueAutosaver::saveAfterDelay(Support::CancellationToken token)
{
    const QPointer<QueueAutosaver> self(this);
    Support::Sleeper& sleeper = sleeper_;
    try {
        QCoro::Task<void> sleep = sleeper.sleep(delay_, token);
        co_await sleep;
    } catch (const Support::CancelledError&) {
        co_return;
    }
    // Cancellation can also arrive as a normal return from the sleep; the QPointer covers an
    // autosaver destroyed while it slept.
    if (token.isCancelled() || !self)
        co_return;
    self->save();
}

void QueueAutosaver::save()
{
    ++saveCount_;
    // The snapshot is taken now, after the delay, so a burst of changes is written in its final
    // state.
    writer_.write(store_, output_.queueSnapshot());
}

void QueueAutosaver::writeAndWait(QueueSnapshot snapshot)
{
    ++saveCount_;
    const quint64 ticket = writer_.write(store_, std::move(snapshot));
    // False once the bound has passed; the write is not withdrawn and still lands in order.
    if (!writer_.waitFor(ticket, flushBound_))
        qCCritical(lcQueueAutosaver).noquote()
            << QStringLiteral("could not save the queue: %1")
                   .arg(QStringLiteral("The write did not finish in time; it goes on in the "
                                       "background."));
}

} // namespace LocalPlayback
