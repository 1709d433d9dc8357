/*
 * Builds a standalone HTML page listing a playlist: its track count, average and total length,
 * then each entry with its number, escaped name and time. document first makes one pass to sum
 * usable durations and name lengths, then appends the head, the two summary paragraphs and one
 * list item per entry. The page's Content-Security-Policy allows nothing but inline styles.
 */
#include "SkinKit/Display/PlaylistHTML.h"

#include "SkinKit/Display/PlaylistText.h"

#include <cmath>

namespace SkinKit {

namespace {

const QString& pageHead()
{
    static const QString head = QStringLiteral(
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>Tavlen Generated PlayList</title>\n"
        "<style>\n"
        "body { background: #000040; color: #4040FF; font-family: Arial, sans-serif; }\n"
        ".h { color: #FFFFFF; font-size: 32px; }\n"
        ".t { color: #FFFFFF; }\n"
        "ol { list-style: none; padding-left: 0; color: #4040FF; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<div class=\"h\">Tavlen Generated PlayList</div>\n");
    return head;
}

// Absent, non-finite or negative durations are left out of both the total and the average's
// divisor.
bool isUsable(const std::optional<double>& duration)
{
    return duration && std::isfinite(*duration) && *duration >= 0;
}

// The entity of one of the five characters, or nothing.
const char* entityFor(QChar character)
{
    switch (character.unicode()) {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'"':
        return "&quot;";
    case u'\'':
        return "&#39;";
    default:
        return nullptr;
    }
}

} // namespace

// '&' is escaped too, so entity text already present in a name is shown literally rather than
// interpreted.
QString PlaylistHTML::escape(const QString& text)
{
    // Per code unit: the five are ASCII, so no surrogate can be one of them. A mark before or
    // after one (a prepended concatenation mark, a combining mark, a joiner) never hides it from
    // the browser's parser, which reads code points.
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        if (const char* entity = entityFor(character))
            escaped += QLatin1String(entity);
        else
            escaped += character;
    }
    return escaped;
}

QString PlaylistHTML::document(const QList<Entry>& entries)
{
    double total = 0;
    qsizetype usable = 0;
    qsizetype namesLength = 0;
    for (const Entry& entry : entries) {
        namesLength += entry.name.size();
        if (isUsable(entry.duration)) {
            total += *entry.duration;
            ++usable;
        }
    }
    // Averages over usable entries only: 120 s, 180 s and one absent duration give a total of 300
    // and an average of 150, while the count still reads 3.
    const double average = usable > 0 ? total / double(usable) : 0;
    const qsizetype count = entries.size();

    QString page;
    // A capacity estimate to avoid regrowth, not a limit on the page size.
    page.reserve(687 + 17 * count + namesLength);
    page += pageHead();
    // Only a count of exactly 1 drops the "s", so an empty playlist reads "0 tracks".
    page += QStringLiteral("<p><span class=\"t\">") + QString::number(count)
        + QStringLiteral("</span> track") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" in playlist, average track length: <span class=\"t\">")
        + PlaylistText::time(average) + QStringLiteral("</span></p>\n");
    page += QStringLiteral("<p>Playlist length: <span class=\"t\">") + PlaylistText::time(total)
        + QStringLiteral("</span></p>\n");
    page += QStringLiteral("<p class=\"t\">Playlist files:</p>\n<ol>\n");
    for (qsizetype i = 0; i < count; ++i) {
        const Entry& entry = entries[i];
        // Items are separated by newlines, with none before the first.
        if (i > 0)
            page += u'\n';
        page += QStringLiteral("<li>") + QString::number(i + 1) + QStringLiteral(". ")
            + escape(entry.name);
        const QString time = PlaylistText::time(entry.duration);
        // When PlaylistText::time gives an empty string, the parenthesised time is left out.
        if (!time.isEmpty())
            page += QStringLiteral(" (") + time + u')';
        page += QStringLiteral("</li>");
    }
    page += QStringLiteral("\n</ol>\n</body>\n</html>\n");
    return page;
}

} // namespace SkinKit
