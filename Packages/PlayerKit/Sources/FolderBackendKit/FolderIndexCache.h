// The cache file of a music folder's index: one compact JSON file per folder, named
// "index-<16 hex digits of SHA-256 of the resolved root path>.json", in a cache folder the
// caller passes to every operation. Static and synchronous: each call blocks its caller for its
// file work, so callers run it off their serialised context.
//
// load never throws: a file that cannot be read gives none and stays; a file that does not
// decode, has another version or names another folder gives none and is deleted. save writes
// atomically (a reader finds the old file or the new one) and throws; remove ignores failures.
#pragma once

#include "FolderBackendKit/FolderIndex.h"
#include "Support/UserFacingError.h"

#include <QString>

#include <optional>

namespace FolderBackendKit {

class FolderIndexCache {
public:
    // An index that the file format cannot hold; thrown by save before anything is written.
    class EncodingError : public Support::UserFacingError {
    public:
        enum class Kind { nonFiniteNumber };
        explicit EncodingError(Kind kind) : kind(kind) {}
        QString description() const override;
        Kind kind;
    };

    // <parent of the cache folder>/<identifier or "co.quorbel.tavlen">/FolderIndex. Creates nothing.
    static QString defaultDirectory(const std::optional<QString>& bundleIdentifier = std::nullopt);

    // The cleaned absolute path ("." and ".." removed as text), every symbolic link resolved;
    // the cleaned path when it cannot be resolved. No trailing "/" except for "/" itself.
    static QString resolvedRootPath(const QString& root);

    static QString fileURL(const QString& root, const QString& directory);
    static bool exists(const QString& root, const QString& directory);
    static std::optional<FolderIndex> load(const QString& root, const QString& directory);
    // Throws EncodingError (a duration or sample rate that is not finite) and
    // Support::AtomicFileError; the old file stays as it was in either case.
    static void save(const FolderIndex& index, const QString& directory);
    static void remove(const QString& root, const QString& directory);
};

} // namespace FolderBackendKit
