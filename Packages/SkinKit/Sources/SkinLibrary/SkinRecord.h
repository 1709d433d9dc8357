// One distinct skin (one archive content) as the index returns it; identified by `id`.
#pragma once

#include "SkinLibrary/SkinStatus.h"

#include "Support/HashCombine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace SkinLibrary {

struct SkinRecord {
    SkinRecord() = default;
    SkinRecord(qint64 id, QString hash, QString name, std::optional<QString> readme, SkinStatus status,
               QStringList warnings, qint64 size, qint64 fileCount, QString primaryPath,
               std::optional<QString> md5)
        : id(id), hash(std::move(hash)), name(std::move(name)), readme(std::move(readme)), status(status),
          warnings(std::move(warnings)), size(size), fileCount(fileCount), primaryPath(std::move(primaryPath)),
          md5(std::move(md5))
    {
    }

    qint64 id = 0;                  // skins.id; stable while the skin stays indexed
    QString hash;                   // lower-case hex SHA-256 of the archive
    QString name;                   // display name
    std::optional<QString> readme;  // the archive's readme text, when it has one
    SkinStatus status = SkinStatus::failed;
    QStringList warnings;           // the engine's warnings in its order; empty when none
    qint64 size = 0;                // archive size in bytes
    qint64 fileCount = 0;           // indexed files that have this content
    QString primaryPath;            // smallest of those paths in byte order; "" when none
    std::optional<QString> md5;     // lower-case hex MD5; absent until computed

    friend bool operator==(const SkinRecord&, const SkinRecord&) = default;
    friend size_t qHash(const SkinRecord& r, size_t seed = 0)
    {
        return Support::hashFields(seed, r.id, r.hash, r.name, r.readme, r.status, r.warnings, r.size,
                                   r.fileCount, r.primaryPath, r.md5);
    }
};

} // namespace SkinLibrary

Q_DECLARE_TYPEINFO(SkinLibrary::SkinRecord, Q_RELOCATABLE_TYPE);
