// One entry of a corpus listing: an archive's path relative to the corpus folder, the MD5 of its
// bytes and its size. A run saves its listing as "listing.json" in the output folder and a
// resumed run reads it back instead of scanning and hashing the corpus again.
//
// "listing.json" is one compact JSON array of {"path", "md5", "size"} objects with every "/"
// written as "\/". It is read back strictly: any missing key, wrong type or stray text rejects
// the whole file, and so does a path that appears twice (a run indexes its files by path).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace SkinKit {

struct CorpusFile {
    QString path;
    QString md5;
    qint64 size = 0;

    bool operator==(const CorpusFile&) const = default;

    static QByteArray encodeListing(const QList<CorpusFile>& files);
    static std::optional<QList<CorpusFile>> decodeListing(const QByteArray& bytes);
};

} // namespace SkinKit
