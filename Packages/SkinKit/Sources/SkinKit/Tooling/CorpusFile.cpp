/*
 * Converts a list of CorpusFile values to listing bytes and back through CorpusJson. Encoding
 * builds one object per file, in list order, and writes the array compactly. Decoding parses the
 * whole document first, then rebuilds the files in array order and gives up on the first entry
 * that fails, dropping everything read so far.
 */
#include "SkinKit/Tooling/CorpusFile.h"

#include "SkinKit/Tooling/CorpusJson.h"

#include <QSet>

namespace SkinKit {

QByteArray CorpusFile::encodeListing(const QList<CorpusFile>& files)
{
    CorpusJson array = CorpusJson::array();
    for (const CorpusFile& file : files) {
        CorpusJson entry = CorpusJson::object();
        entry.insert(QStringLiteral("path"), CorpusJson::string(file.path));
        entry.insert(QStringLiteral("md5"), CorpusJson::string(file.md5));
        entry.insert(QStringLiteral("size"), CorpusJson::integer(file.size));
        array.append(std::move(entry));
    }
    CorpusJson::WriteOptions options;
    options.escapeSlash = true;
    // Only texts and integers: always writable.
    return array.write(options).value_or(QByteArray());
}

std::optional<QList<CorpusFile>> CorpusFile::decodeListing(const QByteArray& bytes)
{
    const std::optional<CorpusJson> json = CorpusJson::parse(bytes);
    if (!json || json->kind() != CorpusJson::Kind::array)
        return std::nullopt;
    QList<CorpusFile> files;
    QSet<QString> paths;
    for (const CorpusJson& entry : json->elements()) {
        const CorpusJson* path = entry.find(QStringLiteral("path"));
        const CorpusJson* md5 = entry.find(QStringLiteral("md5"));
        const CorpusJson* size = entry.find(QStringLiteral("size"));
        // A non-object entry has no keys, so it fails here as well. The size passes toInt64, which
        // also takes integral number text such as 1e3 as 1000, while 1.5 fails.
        if (path == nullptr || md5 == nullptr || size == nullptr || !path->toString()
            || !md5->toString() || !size->toInt64())
            return std::nullopt;
        CorpusFile file {*path->toString(), *md5->toString(), *size->toInt64()};
        // The set of paths seen keeps the duplicate check at one hash lookup per entry.
        if (paths.contains(file.path))
            return std::nullopt;
        paths.insert(file.path);
        files.append(std::move(file));
    }
    return files;
}

} // namespace SkinKit
