/*
 * Runs the single-skin form. targetsOf turns the input into targets, each with its archive path
 * and, when asked for, its output and reference PNG paths. process takes one target through parse,
 * report, render, write and compare, stopping at the first step that fails or that the options do
 * not ask for. runSkin checks the scale first, then runs every target even after a failure and
 * folds the results into the exit status.
 */
#include "SkinCommand.h"

#include "Console.h"
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Rendering/ImageDiff.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Rendering/PNGWriter.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/SkinParser.h"
#include "SkinKit/Tooling/CorpusListing.h"
#include "SkinKit/Tooling/SkintoolOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace Skintool {

namespace {

using namespace SkinKit;

// The tolerance handed to ImageDiff::compare, the same for every target.
constexpr quint8 compareTolerance = 2;

// A path whose option is absent is left as an empty string.
struct Target {
    QString path;     // the archive
    QString pngPath;  // where its PNG goes (with --png)
    QString refPath;  // its reference (with --compare)
};

// completeBaseName drops only the last suffix: "winamp/base.v2.wsz" gives "winamp/base.v2.png". A
// path with no folder gives just the name, not "./name".
QString withPngExtension(const QString& relativePath)
{
    const QFileInfo info(relativePath);
    const QString folder = info.path();
    const QString name = info.completeBaseName() + QStringLiteral(".png");
    return folder == QLatin1String(".") ? name : folder + QLatin1Char('/') + name;
}

// A non-folder input is a single target: its PNG goes exactly where --png names, while its
// reference is its file name with ".png" inside the --compare folder. A folder input takes each
// entry of CorpusListing::scan and mirrors its relative path below both folders, e.g. entry
// "a/b.wsz" with --png out gives "out/a/b.png".
QList<Target> targetsOf(const SkintoolOptions& options)
{
    if (!QFileInfo(options.input).isDir()) {
        const QString png = withPngExtension(QFileInfo(options.input).fileName());
        return {{options.input, options.png.value_or(QString()),
                 options.compare ? QDir(*options.compare).filePath(png) : QString()}};
    }
    QList<Target> targets;
    for (const CorpusListing::Entry& entry : CorpusListing::scan(options.input)) {
        const QString png = withPngExtension(entry.path);
        targets.append({entry.url, options.png ? QDir(*options.png).filePath(png) : QString(),
                        options.compare ? QDir(*options.compare).filePath(png) : QString()});
    }
    return targets;
}

QString countsLine(const ImageDiff::Result& r)
{
    return QStringLiteral("compared %1, differing %2, beyond tolerance %3, skipped transparent %4, "
                          "differing outside ignored %5, beyond tolerance outside ignored %6")
        .arg(r.compared)
        .arg(r.differing)
        .arg(r.beyondTolerance)
        .arg(r.skippedTransparent)
        .arg(r.differingOutsideIgnored)
        .arg(r.beyondToleranceOutsideIgnored);
}

// Opens, reports, renders, writes and compares one skin; false when any step failed.
bool process(const Target& target, const SkintoolOptions& options)
{
    std::optional<Skin> skin;
    try {
        // A SkinError ends this target with a line on standard error; any other exception passes
        // out of process.
        skin = SkinParser::parse(target.path, SkinArchive::Limits::defaults());
    } catch (const SkinError& error) {
        printError(target.path + QStringLiteral(": ") + error.description());
        return false;
    }
    // Any warning at all turns "ok" into "partial"; fallbacks alone do not.
    const qsizetype warnings = skin->warnings().size();
    printOut(target.path
             + (warnings == 0 ? QStringLiteral(": ok") : QStringLiteral(": partial (%1 warnings)").arg(warnings)));
    if (options.verbose) {
        // Warnings are listed before fallbacks, each indented by two spaces.
        for (const QString& line : skin->warnings() + skin->fallbacks())
            printOut(QStringLiteral("  ") + line);
    }
    if (!options.png)
        return true;

    const MainWindowState& state =
        options.state == SkintoolOptions::State::idle ? MainWindowState::idle() : MainWindowState::webampScreenshot();
    // The window region is applied unless --no-region was given; the scale has already been
    // checked against maxScale by runSkin.
    const QImage image = MainWindowRenderer::render(*skin, state, int(options.scale), !options.noRegion);
    try {
        // The PNG's folder is made first because a folder input mirrors subfolders below --png;
        // mkpath's result is not checked, so a folder that could not be made shows up only if the
        // write then fails.
        QDir().mkpath(QFileInfo(target.pngPath).absolutePath());
        PNGWriter::write(image, target.pngPath);
    } catch (const Support::UserFacingError& error) {
        printError(target.pngPath + QStringLiteral(": ") + error.description());
        return false;
    }
    if (!options.compare)
        return true;

    // A null image counts as no reference, and the target fails.
    const QImage reference = PNGWriter::read(target.refPath);
    if (reference.isNull()) {
        printError(target.path + QStringLiteral(": no reference image at ") + target.refPath);
        return false;
    }
    const ImageDiff::Result result = ImageDiff::compare(image, reference, compareTolerance, {});
    printOut(target.path + QStringLiteral(": ") + countsLine(result));
    // Only pixels beyond tolerance outside ignored rectangles fail the target; other differences
    // are printed in the counts line and still pass.
    if (result.beyondToleranceOutsideIgnored != 0) {
        printError(target.path + QStringLiteral(": differs from ") + target.refPath);
        return false;
    }
    return true;
}

} // namespace

int runSkin(const SkintoolOptions& options)
{
    // Checked before any target runs, so an oversized scale gives a usage error with status 2 and
    // touches no file.
    if (options.scale > MainWindowRenderer::maxScale)
        return usageError(QStringLiteral("--scale above %1 is not supported").arg(MainWindowRenderer::maxScale),
                          SkintoolOptions::usage());
    bool allPassed = true;
    // process is called before the &&, so an earlier failure cannot skip it and every target is
    // still reported.
    for (const Target& target : targetsOf(options))
        allPassed = process(target, options) && allPassed;
    return allPassed ? 0 : 1;
}

} // namespace Skintool
