/*
 * Runs one indexing pass as a coroutine: a worker walks the folder and matches each job against
 * the previous index, the caller's thread keeps at most maxConcurrent loader reads running on a
 * private pool, and a second worker orders the skips and assembles the index. A Pass value carries
 * the walk, the per-job outcomes and the previous index through each step, so the record pointers
 * in the outcomes stay valid until the assembly copies them.
 */
#include "FolderBackendKit/FolderIndexer.h"

#include "AudioCore/NowPlaying/EmbeddedArtworkLoader.h"
#include "AudioCore/PathParts.h"
#include "AudioCore/WhiteSpace.h"
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderIndexerLog.h"
#include "Support/CancelledError.h"
#include "Support/Logging.h"
#include "Support/TaskGroup.h"
#include "Support/ThreadHop.h"
#include "Support/UserFacingError.h"

#include <QRegularExpression>
#include <QThreadPool>

#include <chrono>
#include <cmath>

namespace FolderBackendKit {

TAVLEN_LOGGING_CATEGORY(lcFolderIndexer, "FolderIndexer")

using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

namespace {

// Paths and roots are compared in Unicode NFC, so a name stored precomposed in one index and
// decomposed by the file system still matches.
QString indexerNFC(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool sameDate(FolderDate a, FolderDate b)
{
    // Dates match only when they differ by strictly less than a millisecond: 100.0 and 100.0004
    // match, 100.0 and 100.002 do not.
    return std::abs(a - b) < 0.001;
}

QString descriptionOf(const std::exception& error)
{
    if (const auto* userFacing = dynamic_cast<const Support::UserFacingError*>(&error))
        return userFacing->description();
    return QString::fromUtf8(error.what());
}

} // namespace

FolderIndexer::FolderIndexer(Loader loader, int maxConcurrent, ArtworkProbe probe)
    : loader_(std::move(loader)), maxConcurrent_(std::max(1, maxConcurrent)), probe_(std::move(probe))
{
}

FolderIndexer::ArtworkProbe FolderIndexer::defaultProbe()
{
    return [](const QString& path) { return AudioCore::EmbeddedArtworkLoader::readPicture(path); };
}

QCoro::Task<FolderIndex> FolderIndexer::build(QString root, std::optional<FolderIndex> previous,
                                              Support::CancellationToken token) const
{
    // The members are copied before the first suspension: the pass owns what it uses.
    const Loader loader = loader_;
    const int maxConcurrent = maxConcurrent_;
    const ArtworkProbe probe = probe_;
    const auto start = std::chrono::steady_clock::now();

    const QString rootPath = FolderIndexCache::resolvedRootPath(root);
    // A previous index of another root is dropped: its relative paths would name other files, so
    // none of its records may be reused.
    if (previous && indexerNFC(previous->root) != indexerNFC(rootPath))
        previous.reset();

    // The records point into the previous index's lists, which stay where they are while the
    // pass keeps the index.
    auto walking = Support::runOnWorker([rootPath, token, previous = std::move(previous)]() mutable {
        Pass pass;
        const PreviousRecords records(previous);
        // The walk is told, for each file, whether the previous index holds an unchanged track or
        // skip record at its NFC relative path.
        pass.walk.run(rootPath, token, FolderWalk::defaultFileSystem(),
                      [&records](const QString& relativePath, qint64 size, FolderDate modified) {
                          const QString path = indexerNFC(relativePath);
                          return records.unchangedTrack(path, size, modified)
                              || records.unchangedSkip(path, size, modified);
                      });
        token.throwIfCancelled();
        // Matching runs on the worker while the previous index is still in place; the pointers
        // stored in the outcomes point into its lists.
        pass.outcomes = plan(pass.walk.jobs, records);
        pass.previous = std::move(previous);
        return pass;
    });
    Pass pass = co_await std::move(walking);
    // Checked again after the hop back, so a cancellation that arrived while the result crossed
    // threads starts no read.
    token.throwIfCancelled();

    // The reads are driven from the caller's thread; only the loader calls run on pool threads.
    auto reading = readJobs(pass.walk.jobs, std::move(pass.outcomes), rootPath, loader, maxConcurrent, token);
    pass.outcomes = co_await std::move(reading);
    token.throwIfCancelled();

    const qint64 reused = pass.outcomes.reused;
    const qint64 read = pass.outcomes.read;
    auto assembling = Support::runOnWorker([pass = std::move(pass), rootPath, probe, token]() mutable {
        return assemble(std::move(pass), rootPath, probe, token);
    });
    FolderIndex index = co_await std::move(assembling);
    // The build date is stamped once the index exists and copied into its summary, so both carry
    // the same value.
    index.builtAt = FolderDates::now();
    index.summary.builtAt = index.builtAt;

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    qCInfo(lcFolderIndexer, "counts: %ld/%ld/%ld, skipped %ld, reused %ld, read %ld, %.2f s",
           long(index.artists.size()), long(index.albums.size()), long(index.tracks.size()),
           long(index.skipped.size()), long(reused), long(read), seconds);
    co_return index;
}

FolderIndexer::PreviousRecords::PreviousRecords(const std::optional<FolderIndex>& previous)
{
    if (!previous)
        return;
    tracks.reserve(previous->tracks.size());
    for (const FolderTrack& track : previous->tracks) {
        const QString path = indexerNFC(track.relativePath);
        // Only the first record of a path is kept: two records whose paths differ only in
        // normalization collapse to one NFC key.
        if (!tracks.contains(path))
            tracks.insert(path, &track);
    }
    for (const FolderSkippedFile& file : previous->skipped) {
        const QString path = indexerNFC(file.relativePath);
        if (!skips.contains(path))
            skips.insert(path, &file);
    }
}

const FolderTrack* FolderIndexer::PreviousRecords::unchangedTrack(const QString& path, qint64 size,
                                                                  FolderDate modified) const
{
    const auto track = tracks.constFind(path);
    if (track == tracks.cend() || (*track)->fileSize != size || !sameDate((*track)->modified, modified))
        return nullptr;
    return *track;
}

const FolderSkippedFile* FolderIndexer::PreviousRecords::unchangedSkip(const QString& path, qint64 size,
                                                                       FolderDate modified) const
{
    const auto skip = skips.constFind(path);
    // A skip record with no modification date is never treated as unchanged, so that file is read
    // again.
    if (skip == skips.cend() || (*skip)->fileSize != size || !(*skip)->modified
        || !sameDate(*(*skip)->modified, modified))
        return nullptr;
    return *skip;
}

FolderIndexer::Outcomes FolderIndexer::plan(const QList<FolderWalk::Job>& jobs, const PreviousRecords& previous)
{
    Outcomes outcomes;
    outcomes.records.resize(size_t(jobs.size()));
    // With no previous records the lookups cannot find anything, so the jobs' paths are not
    // normalized and every job becomes pending.
    const bool hasPrevious = !previous.tracks.isEmpty() || !previous.skips.isEmpty();
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const FolderWalk::Job& job = jobs[i];
        const QString path = hasPrevious ? indexerNFC(job.relativePath) : QString();
        if (const FolderTrack* track = previous.unchangedTrack(path, job.fileSize, job.modified)) {
            outcomes.records[size_t(i)] = track;
            ++outcomes.reused;
        } else if (const FolderSkippedFile* skip = previous.unchangedSkip(path, job.fileSize, job.modified)) {
            outcomes.skips.emplace_back(i, *skip);
            ++outcomes.reused;
        } else {
            // Jobs are appended in ascending index order, so reads start in job order even though
            // they finish in any order.
            outcomes.pending.push_back(i);
        }
    }
    return outcomes;
}

QCoro::Task<FolderIndexer::Outcomes> FolderIndexer::readJobs(QList<FolderWalk::Job> jobs, Outcomes outcomes,
                                                              QString root, Loader loader, int maxConcurrent,
                                                              Support::CancellationToken token)
{
    // 4.-7. The reads: at most maxConcurrent children, the next one added as each ends. The
    // pool is declared before the group, so that it is destroyed after it and waits for any
    // read still running.
    const std::vector<qsizetype>& pending = outcomes.pending;
    QThreadPool pool;
    pool.setMaxThreadCount(maxConcurrent);
    Support::TaskGroup<std::pair<qsizetype, ReadOutcome>> group(token);
    size_t nextPending = 0;
    // Takes the next pending job and adds a child that runs read on the pass's own pool and
    // returns the job index with its outcome; the job, root and loader are captured by value.
    const auto addNext = [&] {
        const qsizetype index = pending[nextPending++];
        group.add([job = jobs[index], index, root, loader, token, pool = &pool](const Support::CancellationToken&) {
            return Support::runOnWorker(
                [job, index, root, loader, token] {
                    // Each read tests the token on its pool thread first, so reads still queued
                    // when the pass is cancelled do not open their files.
                    token.throwIfCancelled();
                    return std::pair(index, read(job, root, loader));
                },
                pool);
        });
    };
    // Fills the first slots: with maxConcurrent 4 and 10 pending jobs, four reads start here and
    // the other six are added one per finished read; with 2 pending, both start.
    while (nextPending < std::min(size_t(maxConcurrent), pending.size()))
        addNext();
    for (;;) {
        auto taking = group.next();
        std::optional<Support::FinishedChild<std::pair<qsizetype, ReadOutcome>>> finished = co_await std::move(taking);
        if (!finished)
            break;
        const qsizetype index = finished->value.first;
        ReadOutcome& outcome = finished->value.second;
        ++outcomes.read;
        if (FolderTrack* track = std::get_if<FolderTrack>(&outcome))
            outcomes.records[size_t(index)] = &outcomes.loaded.emplace_back(std::move(*track));
        else
            outcomes.skips.emplace_back(index, std::get<FolderSkippedFile>(std::move(outcome)));
        // Once cancelled, no further read is added, and the loop keeps taking children until none
        // is returned.
        if (nextPending < pending.size() && !token.isCancelled())
            addNext();
    }
    co_return outcomes;
}

FolderIndexer::ReadOutcome FolderIndexer::read(const FolderWalk::Job& job, const QString& root, const Loader& loader)
{
    const QString path = root + u'/' + job.relativePath;
    QString reason;
    try {
        AudioCore::LocalTrackLoader::LoadedTrack loaded = loader(path);
        const FolderTrackNumbers::Numbers numbers =
            FolderTrackNumbers::numbers(loaded.trackNumber, loaded.discNumber);
        return makeTrack(job, loaded.track, numbers);
    } catch (const Support::CancelledError& error) {
        reason = descriptionOf(error);
    } catch (const std::exception& error) {
        reason = descriptionOf(error);
        qCCritical(lcFolderIndexer, "Skipping %s: %s", qUtf8Printable(AudioCore::PathParts::fileName(path)),
                   qUtf8Printable(reason));
    }
    // The skip record keeps the job's size and date, so a later pass can reuse it without opening
    // the file while the file stays unchanged.
    return FolderSkippedFile{job.relativePath, reason, job.fileSize, job.modified};
}

FolderIndex FolderIndexer::assemble(Pass pass, const QString& rootPath, const ArtworkProbe& probe,
                                    const Support::CancellationToken& token)
{
    // 8. The skipped files: the walk's own, then those of the jobs in job order.
    Outcomes& outcomes = pass.outcomes;
    // Reused skips were added before the reads, and reads finish in any order, so the skips are
    // sorted by job index; each job has at most one entry.
    std::sort(outcomes.skips.begin(), outcomes.skips.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<FolderSkippedFile> skipped = std::move(pass.walk.skipped);
    skipped.reserve(skipped.size() + qsizetype(outcomes.skips.size()));
    for (auto& [job, file] : outcomes.skips)
        skipped.append(std::move(file));
    // 9. The index.
    return FolderIndexAssembly::assemble(pass.walk, outcomes.records, std::move(skipped), rootPath, pass.previous,
                                         probe, token);
}

FolderTrack FolderIndexer::makeTrack(const FolderWalk::Job& job, const AudioCore::Track& track,
                                     const FolderTrackNumbers::Numbers& numbers)
{
    // One to three ASCII digits, separators, a rest: "07 - Song". "." stops at a line break,
    // so a title holding one never matches.
    static const QRegularExpression numbered(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{1,3})[\\s._-]+(.+)")));

    const QString stem = AudioCore::PathParts::stem(AudioCore::PathParts::fileName(job.relativePath));
    QString title = track.title;
    std::optional<qint64> fileNumber;
    // The number rule applies only when the metadata title equals the file's stem; any other title
    // is kept as it is.
    if (title == stem) {
        const QRegularExpressionMatch match = numbered.match(title);
        // A rest of only white space, as in "07 -  ", leaves the title unchanged and gives no
        // number.
        if (match.hasMatch() && !AudioCore::WhiteSpace::trimmed(match.capturedView(2)).isEmpty()) {
            title = match.captured(2);
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            if (ok)
                fileNumber = number;
        }
    }

    // Precedence: the metadata track number before the file number, the disc folder before the
    // metadata disc, and the file's own artist name before the folder's.
    LibraryTrack library(MediaID(MediaKind::track, indexerNFC(job.relativePath)), title, job.artistID,
                         track.artist.isEmpty() ? job.artistName : track.artist, job.albumID,
                         job.albumTitle, numbers.track ? numbers.track : fileNumber,
                         job.disc ? job.disc : numbers.disc, track.duration,
                         track.bitrate ? std::optional<qint64>(*track.bitrate) : std::nullopt,
                         track.sampleRate,
                         track.channels ? std::optional<qint64>(*track.channels) : std::nullopt,
                         std::nullopt);
    return FolderTrack{std::move(library), job.relativePath, job.fileSize, job.modified,
                       track.album ? track.album : std::optional<QString>(job.albumTitle)};
}

} // namespace FolderBackendKit
