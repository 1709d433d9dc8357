/*
 * Normalises a Material Design Icons name and looks it up in a fixed table of symbol names built
 * once on first use. Every miss, including an absent or blank name, falls back to one constant
 * symbol.
 */
#include "LibraryBrowser/MDIIcon.h"

#include <QHash>

namespace LibraryBrowser::MDIIcon {

namespace {

// A function-local static, so the table is built once, on first lookup, with thread-safe
// initialisation. Several icon names share one symbol, such as the podcast and radio icons.
const QHash<QString, QString>& mdiIconTable()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("mdi-motion-play"), QStringLiteral("play.circle")},
        {QStringLiteral("mdi-play-circle"), QStringLiteral("play.circle")},
        {QStringLiteral("mdi-album"), QStringLiteral("square.stack")},
        {QStringLiteral("mdi-music-note-plus"), QStringLiteral("plus.square")},
        {QStringLiteral("mdi-timer-sand"), QStringLiteral("hourglass")},
        {QStringLiteral("mdi-trophy"), QStringLiteral("trophy")},
        {QStringLiteral("mdi-sleep"), QStringLiteral("moon.zzz")},
        {QStringLiteral("mdi-podcast"), QStringLiteral("antenna.radiowaves.left.and.right")},
        {QStringLiteral("mdi-radio"), QStringLiteral("antenna.radiowaves.left.and.right")},
        {QStringLiteral("mdi-history"), QStringLiteral("clock.arrow.circlepath")},
        {QStringLiteral("mdi-heart"), QStringLiteral("heart")},
        {QStringLiteral("mdi-shuffle"), QStringLiteral("shuffle")},
        {QStringLiteral("mdi-shuffle-variant"), QStringLiteral("shuffle")},
        {QStringLiteral("mdi-account-music"), QStringLiteral("music.mic")},
        {QStringLiteral("mdi-playlist-music"), QStringLiteral("music.note.list")},
        {QStringLiteral("mdi-music-note"), QStringLiteral("music.note")},
    };
    return table;
}

bool isMdiBlank(QChar c)
{
    // Only spaces and tabs count as blank. "\nmdi-heart" keeps its line break, so the lookup
    // misses and gives the fallback.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QString fallback()
{
    return QStringLiteral("sparkles");
}

QString symbol(const std::optional<QString>& name)
{
    if (!name)
        return fallback();
    qsizetype begin = 0;
    qsizetype end = name->size();
    // Trims blanks from both ends without copying; the two indices meet on an all-blank name.
    while (begin < end && isMdiBlank(name->at(begin)))
        ++begin;
    while (end > begin && isMdiBlank(name->at(end - 1)))
        --end;
    // Lower-casing happens before the prefix check, so "  MDI-Album\t" becomes "mdi-album" and is
    // not prefixed twice. "Heart" becomes "mdi-heart" and maps to "heart".
    QString key = name->mid(begin, end - begin).toLower();
    if (key.isEmpty())
        return fallback();
    if (!key.startsWith(QStringLiteral("mdi-")))
        key.prepend(QStringLiteral("mdi-"));
    // An unknown key, such as "mdi-foo", gets the fallback.
    return mdiIconTable().value(key, fallback());
}

} // namespace LibraryBrowser::MDIIcon
