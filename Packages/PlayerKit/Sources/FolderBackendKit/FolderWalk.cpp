/*
 * Builds the artists, albums, jobs and skip records of a folder tree in three levels: run lists
 * the root, walkArtist lists each artist folder, and walkAlbum lists each album folder and then,
 * recursively, each folder below it. Every listing goes through list, which orders names with one
 * collator per run and puts files before folders. Each file is classed by fileKind and then
 * becomes a job through appendJob or a skip record through noteOther, after refusedName and
 * firstVisit have turned away bad names and folders already walked. Jobs and albums point at
 * albums and artists by their index, and these lists are only appended to here.
 */
#include "FolderBackendKit/FolderWalk.h"

#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/PathParts.h"
#include "FolderBackendKit/FolderArtwork.h"
#include "FolderBackendKit/FolderIndexerLog.h"
#include "FolderBackendKit/PosixFolderFileSystem.h"
#include "MusicBackendKit/ArtistName.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/NameOrder.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace FolderBackendKit {

using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

namespace {

QString walkNFC(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QString walkLastComponent(const QString& path)
{
    return AudioCore::PathParts::fileName(path);
}

bool hasSidecarExtension(const QString& name)
{
    return FolderWalk::sidecarExtensions().contains(AudioCore::PathParts::extension(name).toLower());
}

bool isCoverName(const QString& name)
{
    return FolderArtwork::coverNames().contains(name.toLower());
}

// Digits of an anchored match, read as a decimal number.
qint64 numberIn(const QString& digits)
{
    // Callers pass only the one to four digits of a \d capture, so the conversion cannot fail or
    // overflow.
    return digits.toLongLong();
}

} // namespace

const FolderFileSystem& FolderWalk::defaultFileSystem()
{
    return PosixFolderFileSystem::shared();
}

const QSet<QString>& FolderWalk::sidecarExtensions()
{
    // Looked up with the lowercased extension, so every entry here is lowercase.
    static const QSet<QString> extensions{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("txt"), QStringLiteral("nfo"), QStringLiteral("cue"), QStringLiteral("log"),
        QStringLiteral("m3u"), QStringLiteral("m3u8"), QStringLiteral("pls"), QStringLiteral("pdf"),
        QStringLiteral("sfv"), QStringLiteral("md5"), QStringLiteral("ini"), QStringLiteral("url"),
        QStringLiteral("db")};
    return extensions;
}

std::pair<QString, std::optional<qint64>> FolderWalk::parseAlbumFolder(const QString& name)
{
    // ASCII \d and \s (no Unicode properties); "." stops at a line break, so a name holding
    // one never matches and stays whole.
    static const QRegularExpression yearFirst(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})\\s*[-\u2013]\\s*(.+)")));
    static const QRegularExpression yearLast(
        QRegularExpression::anchoredPattern(QStringLiteral("(.+?)\\s*\\((\\d{4})\\)")));
    // For "1850 - Title" the year is out of range, so the year-first form is dropped and the
    // year-last form is tried next; when neither gives a valid year, the whole name is the title.
    const auto validYear = [](qint64 year) { return year >= 1900 && year <= 2100; };

    // The year-first form is tried first: "1969 - Title (1970)" gives the title "Title (1970)" and
    // the year 1969.
    if (const QRegularExpressionMatch match = yearFirst.match(name); match.hasMatch()) {
        const qint64 year = numberIn(match.captured(1));
        if (validYear(year))
            return {match.captured(2), year};
    }
    // The anchor makes the lazy title run up to the last "(dddd)", and \s* drops the spaces before
    // it: "Live (2001) (2003)" gives "Live (2001)" and 2003.
    if (const QRegularExpressionMatch match = yearLast.match(name); match.hasMatch()) {
        const qint64 year = numberIn(match.captured(2));
        if (validYear(year))
            return {match.captured(1), year};
    }
    return {name, std::nullopt};
}

std::optional<qint64> FolderWalk::discNumber(const QString& name)
{
    // Leading zeros are skipped before one to three digits, and the whole name must match:
    // "disk02" gives 2, while "Disc 1234" and "Disc 2 of 3" give none.
    static const QRegularExpression disc(
        QRegularExpression::anchoredPattern(QStringLiteral("(?i:disc|disk|cd)\\s*0*(\\d{1,3})")));
    const QRegularExpressionMatch match = disc.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return numberIn(match.captured(1));
}

QString FolderWalk::sortName(const QString& name)
{
    if (!name.startsWith(QLatin1String("the "), Qt::CaseInsensitive))
        return name;
    // Counts user-perceived characters rather than UTF-16 units: "The X" has 5 and loses its
    // prefix, while "The " alone has 4 and stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int characters = 0;
    while (graphemes.toNextBoundary() != -1)
        ++characters;
    return characters >= 5 ? name.mid(4) : name;
}

void FolderWalk::run(const QString& root, const Support::CancellationToken& token,
                     const FolderFileSystem& fileSystem, KnownAudio knownAudio)
{
    // Tested before listing, so an unreadable root gives the unreachable error, which names only
    // the folder's last component.
    if (!fileSystem.isReadable(root)) {
        throw MusicBackendKit::MusicBackendError::unreachable(
            QStringLiteral("The music folder “") + walkLastComponent(root)
            + QStringLiteral("” can't be read."));
    }
    // The set of walked folders and the collator start empty for each run.
    Pass pass{fileSystem, token, std::move(knownAudio), {}, {}};
    // Strict: a listing error at the root is thrown, while below the root list logs it and returns
    // nothing.
    const QList<Entry> entries = list(pass, root, true);
    for (const Entry& entry : entries) {
        if (refusedName(entry, entry.name))
            continue;
        if (entry.isDirectory) {
            // Each top-level folder is an artist folder.
            if (firstVisit(pass, entry))
                walkArtist(pass, entry);
            continue;
        }
        const FileKind kind = fileKind(pass, entry, entry.name);
        if (kind == FileKind::passedOver)
            continue;
        if (kind == FileKind::audio) {
            // Unknown Artist and Unknown Album are made only when the first top-level audio file
            // is met, so a root without loose audio files has neither.
            if (!unknownArtistKey) {
                unknownArtistKey = artists.size();
                artists.append(Artist{MediaID(MediaKind::artist, QStringLiteral(".")),
                                      MusicBackendKit::ArtistName::unknown(),
                                      MusicBackendKit::ArtistName::unknown()});
            }
            if (!unknownAlbumKey) {
                unknownAlbumKey = albums.size();
                Album album;
                album.id = MediaID(MediaKind::album, QStringLiteral("."));
                album.title = QStringLiteral("Unknown Album");
                album.artistKey = *unknownArtistKey;
                album.synthetic = true;
                albums.append(std::move(album));
            }
            appendJob(entry, entry.name, *unknownAlbumKey, std::nullopt);
        } else {
            noteOther(entry, entry.name);
        }
    }
}

FolderWalk::FileKind FolderWalk::fileKind(const Pass& pass, const Entry& entry, const QString& relativePath)
{
    // A link is followed only to audio; a sidecar file is never asked about; a plain file an
    // earlier pass found to be audio, unchanged since, is audio without the test.
    const bool sidecar = hasSidecarExtension(entry.name);
    bool audio = false;
    // A live link is always put to the audio test, because the knownAudio shortcut is for plain
    // files only; a dangling link stays non-audio and is passed over.
    if (entry.isSymlink && !entry.isDanglingLink) {
        audio = AudioCore::LocalTrackLoader::isAudio(entry.url());
    } else if (!entry.isSymlink && !sidecar) {
        // The cheap knownAudio check runs first and spares the audio test when it says yes; it
        // never applies when attributes were not read, since isRegularFile then stays false.
        audio = (entry.isRegularFile && pass.knownAudio && pass.knownAudio(relativePath, entry.size, entry.modified))
            || AudioCore::LocalTrackLoader::isAudio(entry.url());
    }
    if (entry.isSymlink && !audio)
        return FileKind::passedOver;
    // A sidecar extension makes even a link to audio "other", and noteOther then passes it
    // silently.
    return !sidecar && audio ? FileKind::audio : FileKind::other;
}

void FolderWalk::walkArtist(Pass& pass, const Entry& entry)
{
    pass.token.throwIfCancelled();
    const qsizetype artistKey = artists.size();
    // The id is the NFC of the folder name; the name is kept as listed, so two spellings that
    // normalize alike share one id.
    artists.append(Artist{MediaID(MediaKind::artist, walkNFC(entry.name)), entry.name, sortName(entry.name)});

    std::optional<qsizetype> singlesKey;
    const QList<Entry> entries = list(pass, entry.url(), false);
    for (const Entry& child : entries) {
        const QString path = entry.name + u'/' + child.name;
        if (refusedName(child, path))
            continue;
        if (child.isDirectory) {
            if (!firstVisit(pass, child))
                continue;
            // Every subfolder of an artist folder becomes an album, and its title and year come
            // from the folder name.
            auto [title, year] = parseAlbumFolder(child.name);
            Album album;
            album.id = MediaID(MediaKind::album, walkNFC(path));
            album.title = std::move(title);
            album.year = year;
            album.artistKey = artistKey;
            album.folderPath = path;
            const qsizetype albumKey = albums.size();
            albums.append(std::move(album));
            // top is true here, so cover files lying directly in this folder are listed in images.
            walkAlbum(pass, child, path, std::nullopt, albumKey, true);
            continue;
        }
        const FileKind kind = fileKind(pass, child, path);
        if (kind == FileKind::passedOver)
            continue;
        if (kind == FileKind::audio) {
            // Singles is made only when the artist folder holds loose audio; its id is the same
            // text as the artist's id, but with the album kind.
            if (!singlesKey) {
                singlesKey = albums.size();
                Album singles;
                singles.id = MediaID(MediaKind::album, walkNFC(entry.name));
                singles.title = QStringLiteral("Singles");
                singles.artistKey = artistKey;
                singles.synthetic = true;
                albums.append(std::move(singles));
            }
            appendJob(child, path, *singlesKey, std::nullopt);
        } else {
            noteOther(child, path);
        }
    }
}

void FolderWalk::walkAlbum(Pass& pass, const Entry& entry, const QString& rel,
                           std::optional<qint64> disc, qsizetype albumKey, bool top)
{
    pass.token.throwIfCancelled();
    const QList<Entry> entries = list(pass, entry.url(), false);
    // Subfolders are gathered and walked only after every file of this folder, so this folder's
    // jobs come before those of its subfolders.
    QList<const Entry*> folders;
    for (const Entry& child : entries) {
        const QString path = rel + u'/' + child.name;
        if (refusedName(child, path))
            continue;
        if (child.isDirectory) {
            folders.append(&child);
            continue;
        }
        const FileKind kind = fileKind(pass, child, path);
        if (kind == FileKind::passedOver)
            continue;
        if (kind == FileKind::other) {
            // A cover-named file is recorded as an image and still goes to noteOther, which stays
            // silent only when its extension is a sidecar one.
            if (isCoverName(child.name)) {
                Album& album = albums[albumKey];
                // Directly in the album folder every cover file is kept by name; below it only the
                // first one met in walk order is kept, by relative path.
                if (top)
                    album.images.append(child.name);
                else if (!album.nestedImage)
                    album.nestedImage = path;
            }
            noteOther(child, path);
        } else {
            appendJob(child, path, albumKey, disc);
        }
    }
    for (const Entry* folder : folders) {
        if (!firstVisit(pass, *folder))
            continue;
        // A disc folder sets the number for everything below it until a deeper disc folder sets
        // another; any other folder inherits its parent's number, so "CD 2/Bonus" gives disc 2.
        const std::optional<qint64> folderDisc = discNumber(folder->name);
        walkAlbum(pass, *folder, rel + u'/' + folder->name, folderDisc ? folderDisc : disc, albumKey, false);
    }
}

void FolderWalk::noteOther(const Entry& entry, const QString& relativePath)
{
    if (hasSidecarExtension(entry.name))
        return;
    skipped.append(FolderSkippedFile{relativePath, QStringLiteral("not an audio file"), std::nullopt, std::nullopt});
}

void FolderWalk::appendJob(const Entry& entry, const QString& relativePath, qsizetype albumKey,
                           std::optional<qint64> disc)
{
    const Album& album = albums[albumKey];
    const Artist& artist = artists[album.artistKey];
    // The job carries the artist and album ids and names as they are at this moment. Size and date
    // are 0 and the distant past when the attributes were not read.
    jobs.append(Job{relativePath, albumKey, artist.id, artist.name, album.id, album.title, disc,
                    entry.size, entry.modified});
}

bool FolderWalk::refusedName(const Entry& entry, const QString& relativePath)
{
    if (entry.nameIsValid)
        return false;
    // A folder with a bad name is only logged and never entered; a file with one gets a skip
    // record with no size or date.
    if (entry.isDirectory) {
        qCCritical(lcFolderIndexer, "Skipping %s: file name is not valid UTF-8", qUtf8Printable(entry.name));
    } else {
        skipped.append(FolderSkippedFile{relativePath, QStringLiteral("file name is not valid UTF-8"),
                                         std::nullopt, std::nullopt});
    }
    return true;
}

bool FolderWalk::firstVisit(Pass& pass, const Entry& folder)
{
    // A folder without an identity, because its attributes were not read, cannot be recognised
    // again and is always walked.
    if (!folder.identity)
        return true;
    // Device and inode together identify the folder, so the same folder reached again through a
    // bind mount gives the same key.
    const std::pair<quint64, quint64> key{folder.identity->device, folder.identity->inode};
    if (pass.walkedFolders.contains(key)) {
        qCCritical(lcFolderIndexer, "Skipping %s: folder already walked", qUtf8Printable(folder.name));
        return false;
    }
    pass.walkedFolders.insert(key);
    return true;
}

QList<FolderWalk::Entry> FolderWalk::list(Pass& pass, const QString& path, bool strict)
{
    FolderFileSystem::Listing listing;
    // Only user-facing errors are caught; any other exception leaves the walk.
    try {
        listing = pass.fileSystem.list(path);
    } catch (const Support::UserFacingError&) {
        if (strict)
            throw;
        qCCritical(lcFolderIndexer, "Cannot read folder %s", qUtf8Printable(walkLastComponent(path)));
        return {};
    }
    // The root never passes through firstVisit, so noting each listed folder here is what lets a
    // bind mount of the root inside itself be turned away.
    if (listing.identity)
        pass.walkedFolders.insert({listing.identity->device, listing.identity->inode});

    QStringList names;
    names.reserve(listing.items.size());
    for (const FolderFileSystem::Item& item : listing.items)
        names.append(item.name);
    QList<Entry> files;
    QList<Entry> folders;
    // order returns indexes into names, which match the positions in listing.items.
    for (const int index : pass.nameOrder.order(names)) {
        const FolderFileSystem::Item& item = listing.items[index];
        Entry entry;
        entry.folder = path;
        entry.name = item.name;
        entry.nameIsValid = item.nameIsValid;
        // When the attributes were not read, the entry keeps its defaults: it is not a folder or a
        // link, its size is 0 and it has no identity, so it is handled as a file.
        if (item.attributesRead) {
            entry.isSymlink = item.isSymlink;
            // A link is never marked as a folder or as a regular file, so folders reached through
            // links are never entered and knownAudio is never asked about a link.
            entry.isDanglingLink = item.isSymlink && item.isDanglingLink;
            entry.isDirectory = item.isDirectory && !item.isSymlink;
            entry.isRegularFile = item.isRegularFile && !item.isSymlink;
            entry.size = item.size;
            entry.modified = item.modified;
            entry.identity = item.identity;
        }
        (entry.isDirectory ? folders : files).append(std::move(entry));
    }
    // Files first, then folders, each group in name order.
    return files + folders;
}

} // namespace FolderBackendKit
