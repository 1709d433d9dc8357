#include "SkinKit/Display/PlaylistHTML.h"

#include "SkinKit/Display/PlaylistText.h"

#include <QTextBoundaryFinder>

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

bool isUsable(const std::optional<double>& duration)
{
    return duration && std::isfinite(*duration) && *duration >= 0;
}

QString entityFor(QStringView character)
{
    if (character == u"&")
        return QStringLiteral("&amp;");
    if (character == u"<")
        return QStringLiteral("&lt;");
    if (character == u">")
        return QStringLiteral("&gt;");
    if (character == u"\"")
        return QStringLiteral("&quot;");
    if (character == u"'")
        return QStringLiteral("&#39;");
    return {};
}

} // namespace

QString PlaylistHTML::escape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = graphemes.toNextBoundary();
        if (end <= start)
            end = text.size();
        const QStringView character = QStringView(text).sliced(start, end - start);
        const QString entity = entityFor(character);
        if (entity.isEmpty())
            escaped += character;
        else
            escaped += entity;
        start = end;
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
    const double average = usable > 0 ? total / double(usable) : 0;
    const qsizetype count = entries.size();

    QString page;
    page.reserve(587 + 17 * count + namesLength);
    page += pageHead();
    page += QStringLiteral("<p><span class=\"t\">") + QString::number(count)
        + QStringLiteral("</span> track") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" in playlist, average track length: <span class=\"t\">")
        + PlaylistText::time(average) + QStringLiteral("</span></p>\n");
    page += QStringLiteral("<p>Playlist length: <span class=\"t\">") + PlaylistText::time(total)
        + QStringLiteral("</span></p>\n");
    page += QStringLiteral("<p class=\"t\">Playlist files:</p>\n<ol>\n");
    for (qsizetype i = 0; i < count; ++i) {
        const Entry& entry = entries[i];
        if (i > 0)
            page += u'\n';
        page += QStringLiteral("<li>") + QString::number(i + 1) + QStringLiteral(". ")
            + escape(entry.name);
        const QString time = PlaylistText::time(entry.duration);
        if (!time.isEmpty())
            page += QStringLiteral(" (") + time + u')';
        page += QStringLiteral("</li>");
    }
    page += QStringLiteral("\n</ol>\n</body>\n</html>\n");
    return page;
}

} // namespace SkinKit
