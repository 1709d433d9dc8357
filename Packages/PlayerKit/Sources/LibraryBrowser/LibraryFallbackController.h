// Runs the fallback policy against the real library sources: every report (start-up, the user's
// choice, failures of the source in use, changed settings, retry requests) becomes a policy
// event, and the policy's effects are carried out here: switches through the source controller,
// probes with each source's own probe in a task of their own, one retry timer per source on the
// injected sleeper. It publishes the status and posts a notice when it switches by itself.
//
// A probe asked for while an earlier probe of the same source still runs (possible only after
// userSelected renewed every record) replaces it: each probe gets a serial per source, and a
// task whose serial is no longer its source's latest ends silently, so the policy hears exactly
// one result or abort for each probe it waits for. A probe cancelled by stop() ends in
// probeAborted; a cancelled timer ends silently.
//
// Main thread: every member, the tasks, the failure hook and the signals. The source controller
// outlives this object.
#pragma once

#include "LibraryBrowser/FallbackStatus.h"
#include "LibraryBrowser/FallbackText.h"
#include "LibraryBrowser/LibraryFallbackPolicy.h"
#include "LibraryBrowser/LibrarySource.h"
#include "LibraryBrowser/RetrySchedule.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancellationSource.h"
#include "Support/Clock.h"
#include "Support/ClockTimer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace Support {
class Sleeper;
}

namespace LibraryBrowser {

class LibrarySourceController;
enum class FailurePhase;

class LibraryFallbackController final : public QObject {
    Q_OBJECT

public:
    // Installs its failure handler on `sources`; starts nothing until start(). The time line
    // starts at the clock's now.
    LibraryFallbackController(LibrarySourceController& sources, RetrySchedule schedule, Support::Clock& clock,
                              Support::Sleeper& sleeper, QObject* parent = nullptr);
    ~LibraryFallbackController() override;

    const FallbackStatus& status() const { return status_; }
    const LibraryFallbackPolicy& policy() const { return policy_; }
    qsizetype timerCount() const { return qsizetype(timerTasks_.size()); }
    qsizetype probeCount() const { return qsizetype(probeTasks_.size()); }

    void start();
    void userSelected(const QString& id);
    void settingsChanged();
    void retryNow();
    // A failure of `sourceID` met outside the browser: unreachable and unauthorized of the
    // selected source count as a failure in use; everything else is ignored.
    void report(std::exception_ptr error, const QString& sourceID);
    // Cancels every probe and timer. The policy is not told.
    void stop();

Q_SIGNALS:
    void statusChanged();
    void policyChanged();
    void notice(const LibraryBrowser::FallbackNotice& notice);

private:
    struct ProbeTask {
        quint64 serial;
        std::unique_ptr<Support::CancellationSource> cancel;
    };

    LibraryFallbackPolicy::Duration uptime() const;
    bool isConfigured(const QString& id) const;
    const LibrarySource* source(const QString& id) const;
    QString displayName(const QString& id) const;
    FallbackStatus statusOf(const LibraryFallbackPolicy& policy) const;

    void handle(const LibraryFallbackPolicy::Event& event);
    void apply(const LibraryFallbackPolicy::Effect& effect);
    void backendFailed(const QString& sourceID, const MusicBackendKit::MusicBackendError& error, FailurePhase phase);
    void probeEnded(const QString& id, quint64 serial, bool cancelled, const SourceProbeOutcome& outcome);
    void timerFired(const QString& id);
    static QCoro::Task<void> runProbe(QPointer<LibraryFallbackController> self, LibrarySource::Probe probe,
                                      QString id, quint64 serial, Support::CancellationToken token);

    LibrarySourceController& sources_;
    Support::Clock& clock_;
    Support::Sleeper& sleeper_;
    const Support::Clock::TimePoint origin_;
    LibraryFallbackPolicy policy_;
    FallbackStatus status_;
    std::map<QString, ProbeTask> probeTasks_;
    QHash<QString, quint64> probeSerials_; // the latest probe serial of each id
    quint64 nextSerial_ = 0;
    std::map<QString, std::unique_ptr<Support::ClockTimer>> timerTasks_;
};

} // namespace LibraryBrowser
