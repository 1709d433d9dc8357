/*
 * Implements the readme choice: extract filters and sorts the candidate member names, picks one by
 * keyword or by size, decodes its bytes with a UTF-8 then Windows-1252 fallback, and readmeCleaned
 * fixes line endings, trims and caps the text.
 */
#include "SkinLibrary/SkinReadme.h"

#include "Support/Windows1252.h"

#include <QStringDecoder>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <array>

namespace SkinLibrary {

namespace {

QString readmeCleaned(QString text)
{
    text.remove(QChar(u'\0'));
    // CR LF is replaced before lone CR, so each pair becomes one LF rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text = text.trimmed();
    // Only text longer than the cap in UTF-16 units can hold more clusters than the cap, so
    // shorter text skips the grapheme scan.
    if (text.size() <= SkinReadme::maxCharacters)
        return text; // a cluster holds at least one UTF-16 unit
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each boundary ends one cluster; when count reaches the cap, position() is the end of cluster
    // 65,536 and left() keeps exactly that many, so 70,000 ASCII characters become the first
    // 65,536.
    while (clusters.toNextBoundary() >= 0) {
        if (++count == SkinReadme::maxCharacters)
            return text.left(clusters.position());
    }
    return text;
}

} // namespace

const QSet<QString>& SkinReadme::ignored()
{
    static const QSet<QString> names{QStringLiteral("pledit.txt"),  QStringLiteral("viscolor.txt"),
                                     QStringLiteral("region.txt"),  QStringLiteral("winampmb.txt"),
                                     QStringLiteral("pledit_example.txt"), QStringLiteral("mb.ini")};
    return names;
}

std::optional<QString> SkinReadme::extract(const SkinKit::SkinArchive& archive)
{
    QStringList candidates;
    for (auto it = archive.files().cbegin(); it != archive.files().cend(); ++it) {
        const QString& name = it.key();
        if ((name.endsWith(QLatin1String(".txt")) || name.endsWith(QLatin1String(".nfo"))) && !ignored().contains(name))
            candidates.append(name);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    candidates.sort(); // smallest name first, whatever the archive's order

    std::optional<QString> chosen;
    static const std::array<QString, 3> keywords{QStringLiteral("readme"), QStringLiteral("read me"),
                                                 QStringLiteral("read_me")};
    for (const QString& keyword : keywords) {
        for (const QString& name : candidates) {
            if (name.contains(keyword)) {
                chosen = name;
                break;
            }
        }
        if (chosen)
            break;
    }
    if (!chosen) {
        for (const QString& name : candidates) {
            // Strict > keeps the earlier, smaller name when sizes are equal.
            if (!chosen || archive.files().value(name).size() > archive.files().value(*chosen).size())
                chosen = name;
        }
    }
    return readmeCleaned(decode(archive.files().value(*chosen)));
}

QString SkinReadme::decode(const QByteArray& bytes)
{
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = strict.decode(bytes);
    if (!strict.hasError())
        return text;
    // Windows-1252 gives none for bytes it cannot map; UTF-8 with replacement characters is then
    // the last resort.
    if (std::optional<QString> windows = Support::Windows1252::decode(bytes))
        return *windows;
    return QString::fromUtf8(bytes);
}

} // namespace SkinLibrary
