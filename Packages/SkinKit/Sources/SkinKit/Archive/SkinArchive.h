// A classic skin archive (".wsz", a ZIP file) read once, up front, into memory: the useful
// members keyed by their flattened, lower-cased file name. A reader that needs only some members
// (the parser reads a fixed set of names) says so in the limits, and the others are never inflated. Reading is bounded by the size of each
// member and by the total, counted in decompressed bytes, so a hostile archive costs at most
// maxTotalBytes plus one member in flight. Member bytes never touch the file system.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace SkinKit {

class SkinArchive {
public:
    struct Limits {
        // Largest member kept, in decompressed bytes; zero or more.
        std::int64_t maxEntryBytes;
        // Largest sum of the decompressed sizes of the kept members.
        std::int64_t maxTotalBytes;
        // Extensions of the members that are kept, compared with the lower-cased name's extension.
        QSet<QString> allowedExtensions;
        // Whether a member is read at all, asked with its key; empty: every allowed member is.
        std::function<bool(const QString& key)> wanted;

        // Without a set of extensions the seven default ones apply.
        Limits(std::int64_t maxEntryBytes, std::int64_t maxTotalBytes,
               std::optional<QSet<QString>> allowedExtensions = std::nullopt);

        // 8 MiB per member, 64 MiB in all; bmp, png, txt, cur, ani, ini, xml.
        static const Limits& defaults();

        // These limits, reading only the members that both the current filter and `filter` want.
        Limits only(std::function<bool(const QString& key)> filter) const;
    };

    // Opens the ZIP file at a local path, the one way a skin file is opened. Throws SkinError
    // (unreadableArchive) when the file is missing, unreadable, no regular file (a FIFO or a
    // device named like a skin is refused at once, without waiting for it) or no ZIP archive; a
    // bad member is dropped silently.
    SkinArchive(const QString& path, const Limits& limits);

    // An archive from ready members: no limits, no extension filter; every key is lower-cased as
    // a whole. Of two keys equal once lower-cased, the first met in the map's own order wins.
    explicit SkinArchive(const QHash<QString, QByteArray>& files);

    // Member key (last path component, lower-cased) → the member's bytes.
    const QHash<QString, QByteArray>& files() const { return files_; }

    // The bytes of base + "." + extension (both lower-cased) for the first extension in list
    // order that is present; nothing when none is or the list is empty.
    std::optional<QByteArray> file(const QString& base, const QStringList& extensions) const;

    // The member that file() finds, removed from this archive: a reader that owns the archive
    // frees each member once it is done with it, so the memory is there for what comes next.
    std::optional<QByteArray> take(const QString& base, const QStringList& extensions);

private:
    QHash<QString, QByteArray> files_;
};

} // namespace SkinKit
