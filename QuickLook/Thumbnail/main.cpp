// tavlen-thumbnailer: the file manager's thumbnailer for skin archives (freedesktop thumbnailer
// interface, registered by tavlen.thumbnailer).
//
//   tavlen-thumbnailer -s SIZE INPUT OUTPUT
//
// Writes a PNG of the skin's main window that fits SIZE x SIZE device pixels to OUTPUT, through
// a temporary file in OUTPUT's folder. The input is only read. Exit status: 0 done, 1 the skin
// cannot be read or rendered, 2 usage (OUTPUT naming the input file included), 3 the output
// cannot be written. On any failure nothing is left at OUTPUT and an existing file stays as it was.
#include "HeadlessApplication.h"
#include "SkinKit/Parsers/DecimalNumber.h"
#include "SkinKit/Rendering/PNGWriter.h"
#include "SkinKit/SkinError.h"
#include "Support/AtomicFile.h"
#include "Support/Logging.h"
#include "Thumbnail/ThumbnailProvider.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr int exitUnreadable = 1;
constexpr int exitUsage = 2;
constexpr int exitNotWritten = 3;

struct Request {
    double size = 0;
    QString input;
    QString output;
};

void complain(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int usage()
{
    complain(QStringLiteral("usage: tavlen-thumbnailer -s SIZE INPUT OUTPUT"));
    return exitUsage;
}

// Decimal digits only, 1 or more, within 64 bits, not zero.
std::optional<double> parseSize(const QString& word)
{
    const std::optional<std::uint64_t> value = SkinKit::DecimalNumber::digits(word);
    if (!value || *value == 0)
        return std::nullopt;
    return double(*value);
}

std::optional<Request> parse(const QStringList& words)
{
    if (words.size() != 4 || words[0] != u"-s" || words[2].isEmpty() || words[3].isEmpty())
        return std::nullopt;
    const std::optional<double> size = parseSize(words[1]);
    if (!size)
        return std::nullopt;
    return Request{*size, words[2], words[3]};
}

// Both names lead to the same file, through links of either kind.
bool sameFile(const char* a, const char* b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

int writeThumbnail(const Request& request)
{
    const QString name = QStringLiteral("tavlen-thumbnailer: ");
    // Freedesktop sizes are device pixels: a square box, any smaller image accepted.
    std::optional<QuickLook::ThumbnailReply> reply;
    try {
        reply.emplace(QuickLook::ThumbnailProvider::provideThumbnail(
            request.input, QSizeF(request.size, request.size), QSizeF(0, 0), 1));
    } catch (const SkinKit::SkinError& error) {
        complain(name + error.description());
        return exitUnreadable;
    }

    const QImage canvas = reply->drawnImage();
    reply.reset();
    if (canvas.isNull()) {
        complain(name + QStringLiteral("Could not render the skin"));
        return exitUnreadable;
    }

    // Qt's own handler writes the PNG; asking for a writer would otherwise load every installed
    // image plugin first (GIF, ICO, JPEG, SVG and their libraries), none of which writes PNG.
    QCoreApplication::setLibraryPaths({});
    try {
        SkinKit::PNGWriter::write(canvas, request.output);
    } catch (const Support::AtomicFileError& error) {
        complain(name + error.path + QStringLiteral(": ") + error.reason);
        return exitNotWritten;
    } catch (const SkinKit::PNGWriter::WriteError& error) {
        complain(name + request.output + QStringLiteral(": ") + error.description());
        return exitNotWritten;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Support::installOneLineLogHandler();
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<Request> request = parse(words);
    if (!request)
        return usage();
    // A slip on a typed command must not replace the user's skin with a PNG.
    if (sameFile(argv[3], argv[4])) {
        complain(QStringLiteral("tavlen-thumbnailer: OUTPUT is the input file"));
        return exitUsage;
    }

    QuickLook::HeadlessApplication application(argc > 0 ? argv[0] : nullptr);
    // The thumbnail is written (or not) and its file closed; nothing is left to tear down.
    QuickLook::HeadlessApplication::exitWithoutTeardown(writeThumbnail(*request));
}
