// A loader for the indexer tests: per file a track with number texts, or an error; by default a
// track titled by the file's stem. It counts calls per path and the peak number in flight, and
// can hold every call until released, so a test can look at the reads in flight. Thread-safe:
// the indexer calls it from its pool threads.
#pragma once

#include "AudioCore/Import/LocalTrackLoader.h"
#include "FolderBackendKit/FolderIndexer.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <memory>
#include <optional>

namespace FolderBackendKitTestSupport {

class FakeTrackLoader {
public:
    FakeTrackLoader();

    // The answer for files whose path ends with "/" + `suffix`.
    void setTrack(const QString& suffix, const AudioCore::Track& track,
                  std::optional<QString> trackNumber = std::nullopt,
                  std::optional<QString> discNumber = std::nullopt);
    void setError(const QString& suffix, const QString& description);

    // Calls wait until release() while holding is on.
    void hold();
    void release();

    // Runs this thread's event loop until `count` calls are in flight; false after a minute.
    bool waitUntilInFlight(int count);

    int calls() const;
    int calls(const QString& suffix) const;
    int peakInFlight() const;
    int inFlight() const;

    // The function to give the indexer; it shares this fake's state.
    FolderBackendKit::FolderIndexer::Loader loader() const;

    // A track as the real loader would give for a file without tags.
    static AudioCore::Track plainTrack(const QString& path);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace FolderBackendKitTestSupport
