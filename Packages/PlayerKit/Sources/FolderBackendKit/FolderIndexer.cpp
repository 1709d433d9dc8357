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

QString indexerNFC(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool sameDate(FolderDate a, FolderDate b)
{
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
    if (previous && indexerNFC(previous->root) != indexerNFC(rootPath))
        previous.reset();

    auto walking = Support::runOnWorker([rootPath, token] {
        FolderWalk walk;
        walk.run(rootPath, token);
        return walk;
    });
    FolderWalk walk = co_await std::move(walking);
    token.throwIfCancelled();

    auto reading = readJobs(walk.jobs, rootPath, previous, loader, maxConcurrent, token);
    std::vector<Outcome> outcomes = co_await std::move(reading);
    token.throwIfCancelled();

    QHash<qsizetype, FolderTrack> tracks;
    QList<FolderSkippedFile> skipped = walk.skipped;
    qint64 reused = 0;
    qint64 read = 0;
    for (size_t job = 0; job < outcomes.size(); ++job) {
        Outcome& outcome = outcomes[job];
        switch (outcome.kind) {
        case Outcome::Kind::reused:
            ++reused;
            tracks.insert(qsizetype(job), std::move(*outcome.track));
            break;
        case Outcome::Kind::loaded:
            ++read;
            tracks.insert(qsizetype(job), std::move(*outcome.track));
            break;
        case Outcome::Kind::skipped:
            ++(outcome.wasRead ? read : reused);
            skipped.append(std::move(*outcome.skip));
            break;
        }
    }

    auto assembling = Support::runOnWorker(
        [walk = std::move(walk), tracks = std::move(tracks), skipped = std::move(skipped), rootPath,
         previous = std::move(previous), probe, token]() mutable {
            return FolderIndexAssembly::assemble(walk, tracks, std::move(skipped), rootPath, previous,
                                                 probe, token);
        });
    FolderIndex index = co_await std::move(assembling);
    index.builtAt = FolderDates::now();
    index.summary.builtAt = index.builtAt;

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    qCInfo(lcFolderIndexer, "counts: %ld/%ld/%ld, skipped %ld, reused %ld, read %ld, %.2f s",
           long(index.artists.size()), long(index.albums.size()), long(index.tracks.size()),
           long(index.skipped.size()), long(reused), long(read), seconds);
    co_return index;
}

QCoro::Task<std::vector<FolderIndexer::Outcome>> FolderIndexer::readJobs(
    QList<FolderWalk::Job> jobs, QString root, std::optional<FolderIndex> previous, Loader loader,
    int maxConcurrent, Support::CancellationToken token)
{
    // 1. The previous records by path (NFC); the first of a path wins.
    QHash<QString, const FolderTrack*> previousTracks;
    QHash<QString, const FolderSkippedFile*> previousSkips;
    if (previous) {
        for (const FolderTrack& track : previous->tracks) {
            const QString path = indexerNFC(track.relativePath);
            if (!previousTracks.contains(path))
                previousTracks.insert(path, &track);
        }
        for (const FolderSkippedFile& file : previous->skipped) {
            const QString path = indexerNFC(file.relativePath);
            if (!previousSkips.contains(path))
                previousSkips.insert(path, &file);
        }
    }

    // 2.-3. Reuse what is unchanged; the rest is pending.
    std::vector<Outcome> slots(size_t(jobs.size()));
    QList<qsizetype> pending;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const FolderWalk::Job& job = jobs[i];
        const QString path = previous ? indexerNFC(job.relativePath) : QString();
        if (const auto track = previousTracks.constFind(path); track != previousTracks.cend()
            && (*track)->fileSize == job.fileSize && sameDate((*track)->modified, job.modified)) {
            slots[size_t(i)] = Outcome{Outcome::Kind::reused, **track, std::nullopt, false};
        } else if (const auto skip = previousSkips.constFind(path); skip != previousSkips.cend()
                   && (*skip)->fileSize == job.fileSize && (*skip)->modified
                   && sameDate(*(*skip)->modified, job.modified)) {
            slots[size_t(i)] = Outcome{Outcome::Kind::skipped, std::nullopt, **skip, false};
        } else {
            pending.append(i);
        }
    }

    // 4.-7. The reads: at most maxConcurrent children, the next one added as each ends. The
    // pool is declared before the group, so that it is destroyed after it and waits for any
    // read still running.
    QThreadPool pool;
    pool.setMaxThreadCount(maxConcurrent);
    Support::TaskGroup<std::pair<qsizetype, Outcome>> group(token);
    qsizetype nextPending = 0;
    const auto addNext = [&] {
        const qsizetype index = pending[nextPending++];
        group.add([job = jobs[index], index, root, loader, token, pool = &pool](const Support::CancellationToken&) {
            return Support::runOnWorker(
                [job, index, root, loader, token] {
                    token.throwIfCancelled();
                    return std::pair(index, read(job, root, loader));
                },
                pool);
        });
    };
    while (nextPending < std::min<qsizetype>(maxConcurrent, pending.size()))
        addNext();
    for (;;) {
        auto taking = group.next();
        std::optional<Support::FinishedChild<std::pair<qsizetype, Outcome>>> finished = co_await std::move(taking);
        if (!finished)
            break;
        slots[size_t(finished->value.first)] = std::move(finished->value.second);
        if (nextPending < pending.size() && !token.isCancelled())
            addNext();
    }
    co_return slots;
}

FolderIndexer::Outcome FolderIndexer::read(const FolderWalk::Job& job, const QString& root, const Loader& loader)
{
    const QString path = root + u'/' + job.relativePath;
    QString reason;
    try {
        AudioCore::LocalTrackLoader::LoadedTrack loaded = loader(path);
        const FolderTrackNumbers::Numbers numbers =
            FolderTrackNumbers::numbers(loaded.trackNumber, loaded.discNumber);
        return Outcome{Outcome::Kind::loaded, makeTrack(job, loaded.track, numbers), std::nullopt, true};
    } catch (const Support::CancelledError& error) {
        reason = descriptionOf(error);
    } catch (const std::exception& error) {
        reason = descriptionOf(error);
        qCCritical(lcFolderIndexer, "Skipping %s: %s", qUtf8Printable(AudioCore::PathParts::fileName(path)),
                   qUtf8Printable(reason));
    }
    return Outcome{Outcome::Kind::skipped, std::nullopt,
                   FolderSkippedFile{job.relativePath, reason, job.fileSize, job.modified}, true};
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
    if (title == stem) {
        const QRegularExpressionMatch match = numbered.match(title);
        if (match.hasMatch() && !AudioCore::WhiteSpace::trimmed(match.capturedView(2)).isEmpty()) {
            title = match.captured(2);
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            if (ok)
                fileNumber = number;
        }
    }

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
