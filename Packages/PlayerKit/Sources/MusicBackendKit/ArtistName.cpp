/*
 * Cleans artist names and derives merge keys from them. Both go through clean, which trims the
 * name, strips trailing semicolons and collapses runs of white space. key then unifies ampersands,
 * folds compatibility forms and folds case.
 */
#include "MusicBackendKit/ArtistName.h"

#include <QStringList>

namespace MusicBackendKit::ArtistName {

namespace {

// Pieces between runs of Unicode white space (QChar::isSpace: spaces, separators, tab, line
// feed, vertical tab, form feed, carriage return, next line).
QStringList words(const QString& text)
{
    QStringList result;
    qsizetype start = -1;
    // Running the loop up to size() treats the end of the text as white space, so the last word is
    // still flushed.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            result.append(text.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return result;
}

QString clean(const QString& name)
{
    QString text = name.trimmed();
    while (text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
        // Trimming again after each chop also strips the space between semicolons, so "Name ; ;"
        // becomes "Name".
        text = text.trimmed();
    }
    return words(text).join(QLatin1Char(' '));
}

} // namespace

QString unknown()
{
    return QStringLiteral("Unknown Artist");
}

QString display(const QString& name)
{
    const QString cleaned = clean(name);
    return cleaned.isEmpty() ? unknown() : cleaned;
}

QString key(const QString& name)
{
    const QString cleaned = clean(name);
    if (cleaned.isEmpty())
        return {};
    QString spaced = cleaned;
    // The padding splits glued forms, so "Simon&Garfunkel" and "simon and GARFUNKEL" both end as
    // "simon & garfunkel". "Anderson" keeps its letters because only whole words match.
    spaced.replace(QLatin1Char('&'), QLatin1String(" & "));
    QStringList parts = words(spaced);
    for (QString& word : parts)
        if (word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
            word = QStringLiteral("&");
    return parts.join(QLatin1Char(' ')).normalized(QString::NormalizationForm_KC).toCaseFolded();
}

} // namespace MusicBackendKit::ArtistName
