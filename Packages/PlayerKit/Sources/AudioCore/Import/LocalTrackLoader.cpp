// The import itself and its folder walk, the audio test and the open panels' types. Expansion
// and metadata reading live in LocalTrackLoaderExpansion.cpp and LocalTrackLoaderMetadata.cpp.
#include "AudioCore/Import/LocalTrackLoader.h"

#include "AudioCore/Import/AudioFileError.h"
#include "AudioCore/Import/LocalTrackLoaderLog.h"
#include "Support/NameOrder.h"
#include "AudioCore/PathParts.h"
#include "AudioCore/Import/PlaylistFile.h"
#include "Support/Logging.h"
#include "Support/TaskGroup.h"
#include "Support/ThreadHop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QThreadPool>

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace AudioCore {

TAVLEN_LOGGING_CATEGORY(lcLocalTrackLoader, "LocalTrackLoader")

namespace {

const QMimeDatabase& mimeDatabase()
{
    static const QMimeDatabase database;
    return database;
}

QMimeType typeForExtension(const QString& extension)
{
    return mimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension,
                                          QMimeDatabase::MatchExtension);
}

// The database's types for the playlist extensions, in the order m3u, m3u8, pls, each once.
const QList<QMimeType>& playlistMimeTypes()
{
    static const QList<QMimeType> types = [] {
        QList<QMimeType> found;
        // Every type the name matches: the shared database gives ".m3u" to both
        // "audio/x-mpegurl" and "application/vnd.apple.mpegurl".
        for (const char* extension : {"m3u", "m3u8", "pls"}) {
            for (const QMimeType& type : mimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + QLatin1String(extension))) {
                if (type.isValid() && !type.isDefault() && !found.contains(type))
                    found.append(type);
            }
        }
        return found;
    }();
    return types;
}

// Audio when the type or one of its ancestors is "audio/…", unless it is (or inherits from) a
// playlist type: the shared MIME database files M3U and PLS under "audio/".
bool judgeAudioType(const QMimeType& type)
{
    for (const QMimeType& playlist : playlistMimeTypes()) {
        if (type.inherits(playlist.name()))
            return false;
    }
    if (type.name().startsWith(u"audio/"))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [](const QString& name) { return name.startsWith(u"audio/"); });
}

// judgeAudioType, remembered per type name on each thread: a folder walk asks it for every file,
// nearly always about the same few types, and each answer takes several database lookups.
bool isAudioType(const QMimeType& type)
{
    if (!type.isValid() || type.isDefault())
        return false;
    thread_local QHash<QString, bool> verdicts;
    const QString name = type.name();
    if (const auto found = verdicts.constFind(name); found != verdicts.cend())
        return *found;
    const bool verdict = judgeAudioType(type);
    verdicts.insert(name, verdict);
    return verdict;
}

bool isNamedLikeAudio(const QString& path)
{
    return isAudioType(mimeDatabase().mimeTypeForFile(QDir::cleanPath(path), QMimeDatabase::MatchExtension));
}

LocalTrackLoader::ContentType contentType(const QMimeType& type)
{
    return {type.name(), type.globPatterns()};
}

bool canList(const QString& folder)
{
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return false;
    ::closedir(listing);
    return true;
}

void skipAt(std::map<qsizetype, SkippedFile>& skips, qsizetype position, const QString& path,
            const QString& reason)
{
    qCCritical(lcLocalTrackLoader, "Skipping %s: %s", qUtf8Printable(PathParts::fileName(path)),
               qUtf8Printable(reason));
    skips[position] = SkippedFile{path, reason};
}

// Stages 1 to 3 of an import, run on a worker.
struct PreparedImport {
    QStringList files; // the flat list
    QHash<qsizetype, LocalTrackLoader::PlaylistHint> hints; // by position in `files`
    QList<qsizetype> candidates; // positions that passed the checks, in order
    std::map<qsizetype, SkippedFile> skips; // the checks' skips, by position
    QList<SkippedFile> expansionSkipped;
};

PreparedImport prepare(const QStringList& paths)
{
    PreparedImport prepared;
    LocalTrackLoader::Expansion expansion = LocalTrackLoader::expandPlaylists(
        paths, LocalTrackLoader::maxReadsPerImport, LocalTrackLoader::maxEntriesPerImport);
    prepared.expansionSkipped = std::move(expansion.skipped);

    // Files a folder walk found were listed and passed the audio test just now; they are not
    // tested a second time (one stat and one type lookup each, for every file of a folder).
    std::vector<bool> walked;
    for (const LocalTrackLoader::ExpandedItem& item : expansion.items) {
        const bool isFolder = QFileInfo(item.path).isDir();
        if (!item.hint || isFolder) {
            const qsizetype before = prepared.files.size();
            prepared.files.append(LocalTrackLoader::collectAudioURLs({item.path}));
            // A folder named like a track that holds none was meant as a track: it stands in the
            // list itself, so the checks below skip it as not audio, as they do a file.
            if (isFolder && prepared.files.size() == before && isNamedLikeAudio(item.path)) {
                walked.resize(size_t(prepared.files.size()), true);
                prepared.files.append(item.path);
                walked.push_back(false);
                continue;
            }
        } else {
            prepared.hints.insert(prepared.files.size(), *item.hint);
            prepared.files.append(item.path);
        }
        walked.resize(size_t(prepared.files.size()), isFolder);
    }

    for (qsizetype position = 0; position < prepared.files.size(); ++position) {
        const QString& path = prepared.files[position];
        if (walked[size_t(position)])
            prepared.candidates.append(position);
        else if (!QFileInfo::exists(path))
            skipAt(prepared.skips, position, path, QStringLiteral("file not found"));
        else if (LocalTrackLoader::isAudio(path))
            prepared.candidates.append(position);
        else
            skipAt(prepared.skips, position, path, QStringLiteral("not an audio file"));
    }
    return prepared;
}

struct ReadOutcome {
    qsizetype position = 0;
    std::optional<Track> track;
    QString failure; // the reader's error description when there is no track
};

ReadOutcome readOne(const LocalTrackLoader::TrackReader& reader, qsizetype position,
                    const QString& path, const std::optional<LocalTrackLoader::PlaylistHint>& hint)
{
    try {
        return ReadOutcome{position, reader(path, hint), {}};
    } catch (const Support::UserFacingError& error) {
        return ReadOutcome{position, std::nullopt, error.description()};
    } catch (...) {
        // loadTrack throws only AudioFileError; anything else still must not end the import.
        return ReadOutcome{position, std::nullopt,
                           AudioFileError(AudioFileError::Kind::unreadable).description()};
    }
}

// What the readers of the read stage share: read-only copies of the prepared lists, the reader,
// and the next candidate to take. Each reader holds it, so it outlives the import's frame when
// the import ends early (the readers are cancelled but may still be running).
struct ReadStage {
    ReadStage(const PreparedImport& prepared, LocalTrackLoader::TrackReader reader)
        : files(prepared.files), hints(prepared.hints), candidates(prepared.candidates),
          reader(std::move(reader))
    {
    }

    const QStringList files;
    const QHash<qsizetype, LocalTrackLoader::PlaylistHint> hints;
    const QList<qsizetype> candidates;
    const LocalTrackLoader::TrackReader reader;
    std::atomic<qsizetype> nextCandidate{0};
};

// One reader of the read stage, on a pool thread: takes the next unread candidate until none is
// left, and hands back what it read.
std::vector<ReadOutcome> readCandidates(ReadStage& stage)
{
    std::vector<ReadOutcome> outcomes;
    for (qsizetype index = stage.nextCandidate++; index < stage.candidates.size(); index = stage.nextCandidate++) {
        const qsizetype position = stage.candidates[index];
        std::optional<LocalTrackLoader::PlaylistHint> hint;
        if (const auto found = stage.hints.constFind(position); found != stage.hints.cend())
            hint = *found;
        outcomes.push_back(readOne(stage.reader, position, stage.files[position], hint));
    }
    return outcomes;
}

} // namespace

QCoro::Task<LocalImport> LocalTrackLoader::load(QStringList paths, TrackReader reader)
{
    // GCC 12 destroys the captures of a lambda temporary inside a co_await expression twice
    // (the list freed under its owner), so the hop is made a named task first.
    QCoro::Task<PreparedImport> preparing = Support::runOnWorker([paths] { return prepare(paths); });
    PreparedImport prepared = co_await std::move(preparing);

    // The reads: at most four at once. Each of up to four child tasks is one reader on the read
    // pool that takes the next candidate in candidate order until none is left, so every
    // candidate is read exactly once; a child hands back its outcomes when it ends, and they
    // are stored here, between awaits, by position. One hop per reader, not one per file: a
    // trip through this thread's event loop for every file cost more than the file's read.
    // The children own what they read (the stage); the pool is declared first so that it is
    // destroyed last, after waiting for any reader still running.
    std::vector<std::optional<Track>> slots(size_t(prepared.files.size()));
    QThreadPool pool;
    pool.setMaxThreadCount(maxConcurrentReads);
    const auto stage = std::make_shared<ReadStage>(prepared, std::move(reader));
    Support::TaskGroup<std::vector<ReadOutcome>> group;
    const qsizetype readers = std::min<qsizetype>(maxConcurrentReads, prepared.candidates.size());
    for (qsizetype i = 0; i < readers; ++i) {
        group.add([stage, pool = &pool](const Support::CancellationToken&) {
            return Support::runOnWorker([stage] { return readCandidates(*stage); }, pool);
        });
    }
    for (;;) {
        auto taking = group.next();
        std::optional<Support::FinishedChild<std::vector<ReadOutcome>>> finished = co_await std::move(taking);
        if (!finished)
            break;
        for (ReadOutcome& outcome : finished->value) {
            if (outcome.track)
                slots[size_t(outcome.position)] = std::move(outcome.track);
            else
                skipAt(prepared.skips, outcome.position, prepared.files[outcome.position], outcome.failure);
        }
    }

    LocalImport result;
    for (std::optional<Track>& slot : slots) {
        if (slot)
            result.tracks.append(std::move(*slot));
    }
    result.skipped = std::move(prepared.expansionSkipped);
    for (auto& [position, skipped] : prepared.skips)
        result.skipped.append(std::move(skipped));
    qCInfo(lcLocalTrackLoader, "Imported %lld track(s), skipped %lld",
           static_cast<long long>(result.tracks.size()), static_cast<long long>(result.skipped.size()));
    co_return result;
}

bool LocalTrackLoader::isAudio(const QString& path)
{
    if (PlaylistFile::isPlaylist(path))
        return false;
    // One stat (links followed) answers both "exists" and "regular file": the walk calls this
    // for every entry, so each saved system call counts.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        // Content is sniffed only for regular files: reading a FIFO or a device would block.
        if (!S_ISREG(status.st_mode))
            return false;
        // The name decides when it names one type; the content is read only when it does not
        // (what QMimeDatabase::MatchDefault does, without its own extra stat calls).
        QFile file(path);
        const QMimeType type = mimeDatabase().mimeTypeForFileNameAndData(path, &file);
        if (type.isValid() && !type.isDefault())
            return isAudioType(type);
    }
    return isNamedLikeAudio(path);
}

QStringList LocalTrackLoader::collectAudioURLs(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            walk(path, result);
        else
            result.append(path);
    }
    return result;
}

void LocalTrackLoader::walk(const QString& folder, QStringList& into)
{
    // QDir answers an unreadable folder with an empty list, like an empty one.
    if (!canList(folder)) {
        qCCritical(lcLocalTrackLoader, "Cannot read folder %s",
                   qUtf8Printable(PathParts::fileName(QDir::cleanPath(folder))));
        return;
    }
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList names;
    names.reserve(entries.size());
    for (const QFileInfo& entry : entries)
        names.append(entry.fileName());

    QStringList subfolders;
    for (const int index : Support::NameOrder::sorted(names)) {
        const QFileInfo& entry = entries[index];
        // A link to a folder is never walked (that also rules out cycles).
        if (entry.isDir() && !entry.isSymLink())
            subfolders.append(entry.filePath());
        else if (isAudio(entry.filePath()))
            into.append(entry.filePath());
    }
    for (const QString& subfolder : subfolders)
        walk(subfolder, into);
}

const QList<LocalTrackLoader::ContentType>& LocalTrackLoader::audioTypes()
{
    static const QList<ContentType> types = [] {
        QStringList allAudio;
        for (const QMimeType& type : mimeDatabase().allMimeTypes()) {
            if (isAudioType(type))
                allAudio.append(type.globPatterns());
        }
        allAudio.removeDuplicates();
        allAudio.sort();
        QList<ContentType> list{ContentType{QStringLiteral("audio/*"), allAudio}};
        for (const char* extension : {"mp3", "m4a", "wav", "aiff", "flac"}) {
            const QMimeType type = typeForExtension(QString::fromLatin1(extension));
            if (type.isValid() && !type.isDefault())
                list.append(contentType(type));
        }
        return list;
    }();
    return types;
}

const QList<LocalTrackLoader::ContentType>& LocalTrackLoader::playlistTypes()
{
    static const QList<ContentType> types = [] {
        QList<ContentType> list;
        for (const QMimeType& type : playlistMimeTypes())
            list.append(contentType(type));
        return list;
    }();
    return types;
}

} // namespace AudioCore
