// tavlen-preview: the preview page of a skin archive, for file managers and browsers.
//
//   tavlen-preview INPUT            prints the page's HTML to stdout, exactly its bytes
//   tavlen-preview INPUT OUTDIR     writes OUTDIR/<name>.png per image and OUTDIR/index.html
//                                   that refers to them; OUTDIR is created when missing
//
// A skin that cannot be read gives a page that says why, so this never fails on the input. The
// input is only read. Exit status: 0 done, 2 usage, 3 the output cannot be written (no file of
// this run is left behind).
#include "HeadlessApplication.h"
#include "Preview/PreviewFolder.h"
#include "Preview/PreviewProvider.h"
#include "Support/AtomicFile.h"

#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int exitUsage = 2;
constexpr int exitNotWritten = 3;

void complain(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

bool writeToStandardOutput(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    if (words.isEmpty() || words.size() > 2 || words.contains(QString())) {
        complain(QStringLiteral("usage: tavlen-preview INPUT [OUTDIR]"));
        return exitUsage;
    }

    QuickLook::HeadlessApplication application(argc > 0 ? argv[0] : nullptr);
    const QuickLook::PreviewReply reply = QuickLook::PreviewProvider::providePreview(words[0]);

    if (words.size() == 1) {
        if (!writeToStandardOutput(reply.html)) {
            complain(QStringLiteral("tavlen-preview: stdout: ")
                     + QString::fromLocal8Bit(std::strerror(errno)));
            return exitNotWritten;
        }
        return 0;
    }
    try {
        QuickLook::PreviewFolder::write(reply, words[1]);
    } catch (const Support::AtomicFileError& error) {
        complain(QStringLiteral("tavlen-preview: ") + error.path + QStringLiteral(": ")
                 + error.reason);
        return exitNotWritten;
    }
    return 0;
}
