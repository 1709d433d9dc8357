/*
 * Implements the ingesting interface: digests hands the path to SkinContentHash, and inspect opens
 * the archive under the default limits, keeping only the parser's members and .txt or .nfo files,
 * then takes the readme and parses, turning every exception into a failed inspection.
 */
#include "SkinLibrary/SkinIngester.h"

#include "SkinLibrary/SkinContentHash.h"
#include "SkinLibrary/SkinReadme.h"

#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/SkinParser.h"

#include <exception>
#include <optional>

namespace SkinLibrary {

SkinDigests SkinIngester::digests(const QString& path) const
{
    return SkinContentHash::digests(path);
}

SkinInspection SkinIngester::inspect(const QString& path) const noexcept
{
    std::optional<QString> readme;
    try {
        // The parser's members and the text ones, where the readme is.
        const SkinKit::SkinArchive archive(path, SkinKit::SkinArchive::Limits::defaults().only([](const QString& key) {
            return SkinKit::SkinParser::readsMember(key, SkinKit::SkinParser::Cursors::load)
                || key.endsWith(QLatin1String(".txt")) || key.endsWith(QLatin1String(".nfo"));
        }));
        // Taken before parsing so that a parse failure still reports the readme; if opening the
        // archive throws, readme is still empty.
        readme = SkinReadme::extract(archive);
        const SkinKit::Skin skin = SkinKit::SkinParser::parse(archive);
        const QStringList& warnings = skin.warnings();
        // No warnings gives ok and any warning gives partial, with the engine's list kept.
        return SkinInspection{readme, warnings.isEmpty() ? SkinStatus::ok : SkinStatus::partial, warnings};
    } catch (const SkinKit::SkinError& error) {
        return SkinInspection{readme, SkinStatus::failed, {error.description()}};
    } catch (const std::exception& error) {
        return SkinInspection{readme, SkinStatus::failed, {QString::fromUtf8(error.what())}};
    } catch (...) {
        return SkinInspection{readme, SkinStatus::failed, {QStringLiteral("Unknown failure")}};
    }
}

} // namespace SkinLibrary
