// One indexing pass over a music folder, and nothing kept between passes:
//
//   resolve root ── walk, reuse (worker) ── read the other jobs ── assemble (worker) ── stamp, log
//                                           (≤ maxConcurrent reads)
//
// The previous index (same resolved root only) is the pass's only memory: a file whose size is
// unchanged and whose date lies within 0.001 s of the recorded one keeps its track record, or
// its skip record when its read had failed, without being opened. Every other audio file is
// read once by the loader, at most `maxConcurrent` at a time on a pool of the pass's own, a
// new read starting as each ends; results are stored by job index, so the order in which
// reads finish changes nothing. A file the loader cannot read becomes a skipped file with the
// error's description; it never fails the pass.
//
// The pass holds its records once: the walk, the reuse and the assembly run on a worker; the walk,
// the records by job (pointers to the previous index's records and to those read) and the
// previous index move from step to step, and each record is copied once, into the new index.
// Only the task group of the reads runs on the caller's thread, so a pass over a large folder
// keeps that thread free.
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
#include <QHash>

#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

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
    // What a read gave: the track, or the skip record of a file the loader could not read.
    using ReadOutcome = std::variant<FolderTrack, FolderSkippedFile>;

    // The pass's records by job, as reuse and reads settle them, and its two counters. A job's
    // record is not copied here: it points into the previous index (which the pass keeps) or
    // into `loaded`, whose records never move; the assembly copies each into the index once.
    struct Outcomes {
        std::vector<const FolderTrack*> records; // one per job; null while it has no record
        std::deque<FolderTrack> loaded; // the records read in this pass
        std::vector<std::pair<qsizetype, FolderSkippedFile>> skips; // (job, record), any order
        std::vector<qsizetype> pending; // the jobs to read, in job order
        qint64 reused = 0;
        qint64 read = 0;
    };

    // The walk and what the previous index keeps of it: made on a worker, then read and
    // assembled; every part moves from step to step.
    struct Pass {
        FolderWalk walk;
        Outcomes outcomes;
        std::optional<FolderIndex> previous;
    };

    // The previous index's records by path (NFC), the first of a path winning.
    struct PreviousRecords {
        explicit PreviousRecords(const std::optional<FolderIndex>& previous);
        // The record of the file at `path` when the file is unchanged: the same size, and a date
        // within 0.001 s of the recorded one (the skip record of a file whose read failed).
        const FolderTrack* unchangedTrack(const QString& path, qint64 size, FolderDate modified) const;
        const FolderSkippedFile* unchangedSkip(const QString& path, qint64 size, FolderDate modified) const;

        QHash<QString, const FolderTrack*> tracks;
        QHash<QString, const FolderSkippedFile*> skips;
    };

    // Reuse: every job whose file is unchanged takes its previous record; the others are pending.
    static Outcomes plan(const QList<FolderWalk::Job>& jobs, const PreviousRecords& previous);
    // The reads of the pending jobs, at most maxConcurrent at a time; each result becomes its
    // job's record or skip.
    static QCoro::Task<Outcomes> readJobs(QList<FolderWalk::Job> jobs, Outcomes outcomes, QString root,
                                          Loader loader, int maxConcurrent, Support::CancellationToken token);
    static ReadOutcome read(const FolderWalk::Job& job, const QString& root, const Loader& loader);
    // The index of a pass whose reads have ended (on a worker).
    static FolderIndex assemble(Pass pass, const QString& rootPath, const ArtworkProbe& probe,
                                const Support::CancellationToken& token);

    Loader loader_;
    int maxConcurrent_;
    ArtworkProbe probe_;
};

} // namespace FolderBackendKit
