#include "SkinKit/Pages/SkinPreviewPage.h"

#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Rendering/PNGWriter.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/SkinParser.h"
#include "Support/Windows1252.h"

#include <QFileInfo>
#include <QImage>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace SkinKit {

namespace {

// The limit is counted on the UTF-8 encoding of the decoded text, not on the archive member's raw
// bytes.
constexpr qsizetype readmeLimitBytes = 20480;

const QString& renderFailure()
{
    static const QString reason = QStringLiteral("Could not render the skin");
    return reason;
}

// The page's own escaping: four plain replacements, in this order; apostrophes pass unchanged.
QString escaped(QString text)
{
    // The ampersand must be replaced first. Otherwise the ampersands inserted by the later
    // replacements would be escaped again, so "<" would become "&amp;lt;".
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    text.replace(u'"', QStringLiteral("&quot;"));
    return text;
}

QString page(const QString& title, const QString& body)
{
    // Only the title is escaped here. The body is inserted as given, so each caller escapes the
    // archive text it puts into it.
    return QStringLiteral("<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>")
        + escaped(title)
        + QStringLiteral(
              "</title>\n"
              "<style>\n"
              "body { font: 13px -apple-system, sans-serif; margin: 20px; color: #222; "
              "background: #fff; }\n"
              "h1 { font-size: 17px; margin: 0 0 12px; }\n"
              "img { display: block; margin-bottom: 12px; }\n"
              "pre { white-space: pre-wrap; font: 12px ui-monospace, Menlo, monospace; }\n"
              ".warnings { color: #a15c00; }\n"
              "@media (prefers-color-scheme: dark) { body { color: #ddd; background: #1e1e1e; } "
              ".warnings { color: #e0a040; } }\n"
              "</style></head><body>\n")
        + body + QStringLiteral("</body></html>");
}

// The failure page has no attachments, so its HTML carries no image reference.
SkinPreviewPage failure(const QString& title, const QString& reason)
{
    const QString body = QStringLiteral("<h1>Can't preview ") + escaped(title)
        + QStringLiteral("</h1>\n<p>") + escaped(reason) + QStringLiteral("</p>\n");
    return SkinPreviewPage{title, page(title, body), {}};
}

// Text members that are skin data, not readmes.
bool isSkinData(const QString& key)
{
    // Keys are compared exactly, so only these three lower-case spellings are kept out of the
    // readme candidates.
    return key == u"viscolor.txt" || key == u"pledit.txt" || key == u"region.txt";
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // With hasError checked, bytes that are not valid UTF-8 fall through to Windows-1252 rather
    // than being kept with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Text that starts with a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian), without the
// mark; nothing for any other text.
std::optional<QString> utf16WithMark(const QByteArray& bytes)
{
    const bool littleEndian = bytes.startsWith("\xff\xfe");
    if (!littleEndian && !bytes.startsWith("\xfe\xff"))
        return std::nullopt;
    QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringConverter::Flag::Stateless);
    return decoder(bytes.sliced(2));
}

// The readme: the first text member whose name begins with "readme" in sorted order, else the
// first text member; as UTF-16 when it starts with a byte-order mark, else as UTF-8, else as
// Windows-1252; cut to 20,480 UTF-8 bytes with "…".
std::optional<QString> readme(const SkinArchive& archive)
{
    QStringList candidates;
    for (auto it = archive.files().cbegin(); it != archive.files().cend(); ++it) {
        if (it.key().endsWith(u".txt") && !isSkinData(it.key()))
            candidates.append(it.key());
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // Sorting makes the choice independent of the order in which files() yields its keys. Example:
    // "about.txt" and "readme.txt" pick "readme.txt"; "b.txt" and "a.txt" pick "a.txt". The prefix
    // test is case-sensitive, so "ReadMe.txt" does not count as named.
    std::sort(candidates.begin(), candidates.end());
    const auto named = std::find_if(candidates.cbegin(), candidates.cend(),
                                    [](const QString& key) { return key.startsWith(u"readme"); });
    const QString key = named != candidates.cend() ? *named : candidates.first();

    const QByteArray bytes = archive.files().value(key);
    std::optional<QString> decoded = utf16WithMark(bytes);
    if (!decoded)
        decoded = strictUtf8(bytes);
    if (!decoded)
        decoded = Support::Windows1252::decode(bytes);
    // Text that decodes to nothing gives no readme section at all, rather than an empty pre block.
    if (!decoded || decoded->isEmpty())
        return std::nullopt;
    const QString& text = *decoded;

    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= readmeLimitBytes)
        return text;
    // Cutting at a byte count can split a multi-byte character. fromUtf8 turns that broken tail
    // into replacement characters, which the loop chops off. A replacement character genuinely at
    // the cut point is removed as well.
    QString cut = QString::fromUtf8(utf8.first(readmeLimitBytes));
    while (cut.endsWith(QChar::ReplacementCharacter))
        cut.chop(1);
    return cut + QStringLiteral("…");
}

QString body(const QString& title, const Skin& skin, const SkinArchive& archive)
{
    QString html = QStringLiteral("<h1>") + escaped(title) + QStringLiteral("</h1>\n")
        + QStringLiteral("<img src=\"cid:main\" width=\"550\" height=\"232\" "
                         "style=\"image-rendering: pixelated\" alt=\"\">\n");
    if (!skin.warnings().isEmpty()) {
        html += QStringLiteral("<ul class=\"warnings\">\n");
        for (const QString& warning : skin.warnings())
            html += QStringLiteral("<li>") + escaped(warning) + QStringLiteral("</li>\n");
        html += QStringLiteral("</ul>\n");
    }
    // The readme is escaped and placed in a pre block, whose pre-wrap style keeps its line breaks.
    if (const std::optional<QString> text = readme(archive))
        html += QStringLiteral("<pre>") + escaped(*text) + QStringLiteral("</pre>\n");
    return html;
}

SkinPreviewPage build(const QString& title, const QString& path, const SkinArchive::Limits& limits)
{
    std::optional<SkinArchive> archive;
    std::optional<Skin> skin;
    try {
        // The parser's members and the text ones, where the readme is; never the cursors.
        archive.emplace(path, limits.only([](const QString& key) {
            return SkinParser::readsMember(key, SkinParser::Cursors::skip) || key.endsWith(u".txt");
        }));
        skin.emplace(SkinParser::parse(*archive, SkinParser::Cursors::skip));
    } catch (const SkinError& error) {
        // A SkinError from opening the archive or from parsing shows its own description. Any
        // other exception falls to the generic reason.
        return failure(title, error.description());
    } catch (...) {
        return failure(title, renderFailure());
    }

    const QImage image = MainWindowRenderer::render(*skin, MainWindowState::idle(), 4, false);
    const std::optional<QByteArray> png = PNGWriter::data(image, PNGWriter::Compression::fast);
    // A PNG that cannot be written also gives the generic reason instead of a page with a missing
    // image.
    if (!png)
        return failure(title, renderFailure());
    // The attachment key "main" is what the body's "cid:main" image source refers to.
    return SkinPreviewPage{title, page(title, body(title, *skin, *archive)),
                           {{QStringLiteral("main"), *png}}};
}

} // namespace

// Builds the preview page for one skin file. It opens the archive limited to parser members and
// text files, parses the skin without cursors, renders the idle main window at scale 4, and
// encodes it as a fast-compressed PNG. It then assembles the page from the escaped title, the
// image reference, the warnings and the readme. A SkinError yields a failure page with its
// description, and any other failure yields the generic reason. If even the failure page cannot be
// built, make() returns an empty page, so it never throws.
SkinPreviewPage SkinPreviewPage::make(const QString& path,
                                      const SkinArchive::Limits& limits) noexcept
{
    QString title;
    try {
        // The title is taken before building, so the fallback failure page can still name the
        // file. If taking it throws, the title stays empty.
        title = QFileInfo(path).completeBaseName();
        return build(title, path, limits);
    } catch (...) {
        // Only exhaustion gets here (the page or its text could not be built).
    }
    // Building the failure page allocates too, so it gets its own guard. The last resort is a
    // default-constructed page, which keeps the noexcept promise.
    try {
        return failure(title, renderFailure());
    } catch (...) {
        return SkinPreviewPage{};
    }
}

} // namespace SkinKit
