/*
 * Keeps a skin archive's members in memory and finds them by base name plus candidate extensions.
 * The members come either from ZipArchiveReader reading a file under the given Limits, or from a
 * ready map. Limits carries the caps, the extension set and the key filter that the reader
 * applies. file() copies a member out, while take() moves it out and erases it.
 */
#include "SkinKit/Archive/SkinArchive.h"

#include "SkinKit/Archive/ZipArchiveReader.h"

namespace SkinKit {

SkinArchive::Limits::Limits(std::int64_t maxEntryBytes, std::int64_t maxTotalBytes,
                            std::optional<QSet<QString>> allowedExtensions)
    : maxEntryBytes(maxEntryBytes)
    , maxTotalBytes(maxTotalBytes)
    , allowedExtensions(allowedExtensions ? std::move(*allowedExtensions)
                                          : QSet<QString>{QStringLiteral("bmp"), QStringLiteral("png"),
                                                          QStringLiteral("txt"), QStringLiteral("cur"),
                                                          QStringLiteral("ani"), QStringLiteral("ini"),
                                                          QStringLiteral("xml")})
{
}

const SkinArchive::Limits& SkinArchive::Limits::defaults()
{
    static const Limits limits(8 * 1024 * 1024, 64 * 1024 * 1024);
    return limits;
}

SkinArchive::Limits SkinArchive::Limits::only(std::function<bool(const QString& key)> filter) const
{
    Limits narrowed = *this;
    if (!wanted)
        narrowed.wanted = std::move(filter);
    else
        narrowed.wanted = [first = wanted, second = std::move(filter)](const QString& key) {
            return first(key) && second(key);
        };
    return narrowed;
}

SkinArchive::SkinArchive(const QString& path, const Limits& limits)
    : files_(ZipArchiveReader::readFile(path, limits))
{
}

SkinArchive::SkinArchive(const QHash<QString, QByteArray>& files)
{
    files_.reserve(files.size());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString key = it.key().toLower();
        // Keys that collide after lower-casing keep the first one met in the QHash's iteration
        // order; later ones are skipped.
        if (!files_.contains(key))
            files_.insert(key, it.value());
    }
}

std::optional<QByteArray> SkinArchive::file(const QString& base, const QStringList& extensions) const
{
    // For base "Main" and extensions {"BMP", "png"}, the keys "main.bmp" then "main.png" are
    // tried, and the first hit wins.
    const QString stem = base.toLower() + QLatin1Char('.');
    for (const QString& extension : extensions) {
        const auto it = files_.constFind(stem + extension.toLower());
        if (it != files_.cend())
            return it.value();
    }
    return std::nullopt;
}

std::optional<QByteArray> SkinArchive::take(const QString& base, const QStringList& extensions)
{
    const QString stem = base.toLower() + QLatin1Char('.');
    for (const QString& extension : extensions) {
        const auto it = files_.find(stem + extension.toLower());
        if (it != files_.end()) {
            // The bytes are moved out before erase, so the archive drops its entry without copying
            // them.
            QByteArray bytes = std::move(it.value());
            files_.erase(it);
            return bytes;
        }
    }
    return std::nullopt;
}

} // namespace SkinKit
