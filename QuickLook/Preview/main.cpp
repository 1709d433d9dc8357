// tavlen-preview: the preview page of a skin archive, for file managers and browsers.
//
//   tavlen-preview INPUT            prints the page's HTML to stdout, exactly its bytes
//   tavlen-preview INPUT OUTDIR     writes OUTDIR/<name>.png per image and OUTDIR/index.html
//                                   that refers to them; OUTDIR is created when missing
//   tavlen-preview --open INPUT     writes that folder below the caches folder
//                                   (~/.cache/co.quorbel.tavlen/Previews/<key>) and opens its
//                                   index.html in the default browser (xdg-open); the desktop's
//                                   "Preview Skin" entry runs this
//
// A skin that cannot be read gives a page that says why, so this never fails on the input. The
// input is only read. Exit status: 0 done, 2 usage, 3 the output cannot be written (no file of
// this run is left behind), 4 the browser cannot be started.
#include "HeadlessApplication.h"
#include "Preview/PreviewFolder.h"
#include "Preview/PreviewProvider.h"
#include "Support/AtomicFile.h"
#include "Support/Logging.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int exitUsage = 2;
constexpr int exitNotWritten = 3;
constexpr int exitNotOpened = 4;

const QString openOption = QStringLiteral("--open");

void complain(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

bool writeToStandardOutput(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0;
}

// Starts the desktop's opener on the page and does not wait for the browser. The browser gets
// the caller's environment, not the offscreen platform this program forces on itself.
bool openInBrowser(const QString& page, const QProcessEnvironment& environment, QString& error)
{
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({page});
    opener.setProcessEnvironment(environment);
    if (opener.startDetached())
        return true;
    error = opener.errorString();
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    Support::installOneLineLogHandler();
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    const bool open = !words.isEmpty() && words[0] == openOption;
    if (open)
        words.removeFirst();
    if (words.isEmpty() || words.size() > (open ? 1 : 2) || words.contains(QString())) {
        complain(QStringLiteral("usage: tavlen-preview INPUT [OUTDIR]\n"
                                "       tavlen-preview --open INPUT"));
        return exitUsage;
    }

    const QProcessEnvironment callerEnvironment = QProcessEnvironment::systemEnvironment();
    QuickLook::HeadlessApplication application(argc > 0 ? argv[0] : nullptr);
    const QuickLook::PreviewReply reply = QuickLook::PreviewProvider::providePreview(words[0]);

    if (words.size() == 1 && !open) {
        if (!writeToStandardOutput(reply.html)) {
            complain(QStringLiteral("tavlen-preview: stdout: ")
                     + QString::fromLocal8Bit(std::strerror(errno)));
            return exitNotWritten;
        }
        return 0;
    }
    const QString folder = open ? QuickLook::PreviewFolder::cacheFolderFor(words[0]) : words[1];
    try {
        QuickLook::PreviewFolder::write(reply, folder);
    } catch (const Support::AtomicFileError& error) {
        complain(QStringLiteral("tavlen-preview: ") + error.path + QStringLiteral(": ")
                 + error.reason);
        return exitNotWritten;
    }
    if (open) {
        QString error;
        if (!openInBrowser(QDir(folder).filePath(QStringLiteral("index.html")), callerEnvironment, error)) {
            complain(QStringLiteral("tavlen-preview: cannot start xdg-open: ") + error);
            return exitNotOpened;
        }
    }
    return 0;
}
