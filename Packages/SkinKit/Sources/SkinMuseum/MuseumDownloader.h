// Downloads one museum skin archive into "<skins folder>/Museum", safely. Only acceptable records
// (exact MD5, https addresses) are fetched, within an idle timeout and an overall deadline; the
// body is capped as it streams (maxBytes), staged in "Museum/.partial" under a fresh UUID name,
// checked against the record's MD5, looked up by its SHA-256 through `existing`, and moved into
// place under its cleaned museum name, or the first free "-2", "-3", … variant, without ever
// replacing a file. A name already holding the same bytes is answered as alreadyHad. Every way
// out deletes the staging file; each download also sweeps staging files left over an hour ago by
// a crash.
//
// Threads: called on the main thread; every file step (folders, staging write, hashing,
// candidate reads, the move) runs on a worker. An immutable value: any number of downloads may
// run at once. Nothing is logged.
#pragma once

#include "SkinMuseum/MuseumDownloading.h"

#include <QString>

#include <chrono>
#include <optional>

namespace SkinMuseum {

class MuseumTransport;

class MuseumDownloader final : public MuseumDownloading {
public:
    static constexpr const char* folderName = "Museum";
    static constexpr const char* partialFolderName = ".partial";
    static constexpr qint64 defaultMaxBytes = 16777216;
    static constexpr std::chrono::seconds requestTimeout{30};
    // The whole download, however steadily its bytes come: a trickle cannot hold it open for ever.
    static constexpr std::chrono::minutes downloadDeadline{5};
    // Staging files older than this are leftovers of an interrupted download.
    static constexpr std::chrono::hours stagingLeftoverAge{1};

    // No "User-Agent" header when `userAgent` is nothing.
    MuseumDownloader(MuseumTransport& transport, qint64 maxBytes, std::optional<QString> userAgent);

    // MuseumDownloading. Throws MuseumError (decoding, offline, http, tooLarge, checksumMismatch),
    // MuseumFileError, the transport's other errors and those of `existing`, unchanged.
    QCoro::Task<MuseumDownloadResult> download(MuseumSkin skin, QString skinsFolder, ExistingLookup existing) override;

    // A file name ending in ".wsz": separators, colons, line breaks and other controls become "_"
    // (each code point judged on its own), blanks are trimmed, leading "." and "_" dropped, an
    // extension ".wsz" removed; `fallback` when nothing usable is left; at most 200 characters and
    // 200 UTF-8 bytes before ".wsz". Throws MuseumError::decoding rather than answer a name that
    // still holds "/" or NUL (which only a fallback can bring).
    static QString sanitizedFilename(const QString& name, const QString& fallback);

    // Moves a file without ever replacing one: 0, or the errno of the failure (EEXIST when the
    // name is taken). renameat2 with RENAME_NOREPLACE; where the file system lacks it, a hard
    // link (which never replaces) and an unlink. Never a check-then-rename, never a copy.
    static int moveWithoutReplacing(const QString& from, const QString& to);

private:
    MuseumTransport* transport_;
    qint64 maxBytes_;
    std::optional<QString> userAgent_;
};

} // namespace SkinMuseum
