// What reading one file produced, handed by the index pass to SkinIndexStore::apply:
//   parsed  the file was read and inspected by the skin engine (every field below is set);
//   linked  the file's content is already indexed and current: only stamp, hash and md5 (which
//           may be absent) are used.
#pragma once

#include "SkinLibrary/FileStamp.h"
#include "SkinLibrary/SkinStatus.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace SkinLibrary {

struct IngestOutcome {
    enum class Kind { parsed, linked };

    static IngestOutcome parsed(FileStamp stamp, QString hash, QString name, std::optional<QString> readme,
                                SkinStatus status, QStringList warnings, qint64 parserVersion, QString md5)
    {
        return IngestOutcome{Kind::parsed, std::move(stamp), std::move(hash), std::move(name), std::move(readme),
                             status, std::move(warnings), parserVersion, std::move(md5)};
    }

    static IngestOutcome linked(FileStamp stamp, QString hash, std::optional<QString> md5)
    {
        return IngestOutcome{Kind::linked, std::move(stamp), std::move(hash), {}, std::nullopt,
                             SkinStatus::failed, {}, 0, std::move(md5)};
    }

    Kind kind = Kind::parsed;
    FileStamp stamp;
    QString hash;                  // SHA-256 hex
    QString name;                  // parsed only
    std::optional<QString> readme; // parsed only
    SkinStatus status = SkinStatus::failed; // parsed only
    QStringList warnings;          // parsed only
    qint64 parserVersion = 0;      // parsed only
    std::optional<QString> md5;    // always present for parsed; optional for linked
};

} // namespace SkinLibrary
