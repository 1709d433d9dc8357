/*
 * Resolves playlist fonts by exact name into a process-wide cache and counts each lookup that
 * misses it.
 */
#include "Playlist/PlaylistFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>

namespace Tavlen {

namespace {

struct PlaylistFontCache {
    QHash<QString, QFont> fonts;
    int resolutions = 0;
};

PlaylistFontCache& playlistFontCache()
{
    // Built on first use and never cleared, so each distinct name resolves at most once per
    // process.
    static PlaylistFontCache cache;
    return cache;
}

QString playlistFontMatchedFamily(const QString& name)
{
    QFont font(name);
    font.setPixelSize(PlaylistFont::pixelSize);
    return QFontInfo(font).family();
}

// What fontconfig gives for a name it has never heard of: its default family.
const QString& playlistFontUnknownFamily()
{
    // Computed once from a name no font has, giving the baseline family that a failed match falls
    // to.
    static const QString family =
        playlistFontMatchedFamily(QStringLiteral("co.quorbel.tavlen no such font 5b0f3e"));
    return family;
}

bool playlistFontIsPresent(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    // A listed family needs no matching; case is ignored, so "arial" finds "Arial".
    if (QFontDatabase::families().contains(name, Qt::CaseInsensitive))
        return true;
    const QString matched = playlistFontMatchedFamily(name);
    // An empty match, or the baseline family, means the name fell through to the default, so it
    // counts as absent.
    return !matched.isEmpty() && matched != playlistFontUnknownFamily();
}

QFont playlistFontResolve(const QString& name)
{
    QFont font;
    if (playlistFontIsPresent(name))
        font = QFont(name);
    else if (playlistFontIsPresent(QStringLiteral("Arial")))
        font = QFont(QStringLiteral("Arial"));
    else
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Size and spacing are set after the choice, so every fallback gets the same metrics.
    font.setPixelSize(PlaylistFont::pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, PlaylistFont::letterSpacing);
    return font;
}

} // namespace

QFont PlaylistFont::font(const QString& name)
{
    PlaylistFontCache& cache = playlistFontCache();
    const auto found = cache.fonts.constFind(name);
    if (found != cache.fonts.cend())
        return *found;
    // Counted before resolving; the empty name is cached like any other key.
    ++cache.resolutions;
    const QFont resolved = playlistFontResolve(name);
    cache.fonts.insert(name, resolved);
    return resolved;
}

bool PlaylistFont::isCached(const QString& name)
{
    return playlistFontCache().fonts.contains(name);
}

int PlaylistFont::resolutions()
{
    return playlistFontCache().resolutions;
}

} // namespace Tavlen
