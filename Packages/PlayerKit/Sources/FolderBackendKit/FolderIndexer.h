// One indexing pass over a music folder, and nothing kept between passes:
//
//   resolve root ── walk (worker) ── reuse or read each job ── assemble (worker) ── stamp, log
//                                    (≤ maxConcurrent reads)
//
// The previous index (same resolved root only) is the pass's only memory: a file whose size is
// unchanged and whose date lies within 0.001 s of the recorded one keeps its track record, or
// its skip record when its read had failed, without being opened. Every other audio file is
// read once by the loader, at most `maxConcurrent` at a time on a pool of the pass's own, a
// new read starting as each ends; results are stored by job index, so the order in which
// reads finish changes nothing. A file the loader cannot read becomes a skipped file with the
// error's description; it never fails the pass.
//
// build runs on the caller's thread, which needs an event loop. Cancellation is tested at each
// artist and album folder, after the walk, before each read, after the reads and at each album
// of the assembly; a cancelled pass waits for the reads in flight and ends with CancelledError,
// leaving nothing behind.
#pragma once

#include "AudioCore/Import/LocalTrackLoader.h"
#include "FolderBackendKit/FolderIndex.h"
#include "FolderBackendKit/FolderIndexAssembly.h"
#include "FolderBackendKit/FolderTrackNumbers.h"
#include "FolderBackendKit/FolderWalk.h"
#include "Support/CancellationToken.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace FolderBackendKit {

class FolderIndexer {
public:
    // Reads one file (an absolute path): its track and its number texts, from one parse.
    // Blocking and called from several pool threads at once; throws the reader's error.
    using Loader = std::function<AudioCore::LocalTrackLoader::LoadedTrack(const QString& path)>;
    using ArtworkProbe = FolderIndexAssembly::ArtworkProbe;

    // Stores max(1, maxConcurrent). The probe defaults to the embedded-artwork reader.
    FolderIndexer(Loader loader, int maxConcurrent, ArtworkProbe probe = defaultProbe());

    const Loader& loader() const { return loader_; }
    int maxConcurrent() const { return maxConcurrent_; }

    // One pass. Throws the walk's error (the folder cannot be read) and CancelledError.
    QCoro::Task<FolderIndex> build(QString root, std::optional<FolderIndex> previous,
                                   Support::CancellationToken token = {}) const;

    // The record of a file read in this pass: the file-number title rule (only when the title
    // is the file's stem), NFC id, the folder artist and album, the per-file artist name, the
    // disc folder before the metadata disc, the metadata album for the player. Pure.
    static FolderTrack makeTrack(const FolderWalk::Job& job, const AudioCore::Track& track,
                                 const FolderTrackNumbers::Numbers& numbers);

    static ArtworkProbe defaultProbe();

private:
    // What became of one job.
    struct Outcome {
        enum class Kind { reused, loaded, skipped };
        Kind kind = Kind::loaded;
        std::optional<FolderTrack> track; // reused, loaded
        std::optional<FolderSkippedFile> skip; // skipped
        bool wasRead = false; // skipped: a read was tried in this pass
    };

    static QCoro::Task<std::vector<Outcome>> readJobs(QList<FolderWalk::Job> jobs, QString root,
                                                      std::optional<FolderIndex> previous, Loader loader,
                                                      int maxConcurrent, Support::CancellationToken token);
    static Outcome read(const FolderWalk::Job& job, const QString& root, const Loader& loader);

    Loader loader_;
    int maxConcurrent_;
    ArtworkProbe probe_;
};

} // namespace FolderBackendKit
