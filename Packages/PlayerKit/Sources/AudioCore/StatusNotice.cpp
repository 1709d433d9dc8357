/*
 * Builds the notices shown to the user, each a headline with optional detail and its time of
 * showing, for files skipped in an import, skins that failed to load or loaded in part, and failed
 * playback.
 */
#include "AudioCore/StatusNotice.h"

#include "AudioCore/Import/LocalImport.h"
#include "AudioCore/PathParts.h"
#include "AudioCore/PlaybackFailure.h"
#include "Support/PlatformWords.h"

#include <QStringList>

#include <algorithm>

namespace AudioCore {

std::optional<StatusNotice> StatusNotice::skipped(const LocalImport& result, Clock::time_point shownAt)
{
    const qsizetype skipped = result.skipped.size();
    const qsizetype imported = result.tracks.size();
    // An import that skipped nothing gives no notice.
    if (skipped == 0)
        return std::nullopt;
    const qsizetype total = skipped + imported;
    const QString noun = total == 1 ? QStringLiteral("file") : QStringLiteral("files");
    // E.g. 2 skipped with 5 imported gives "Skipped 2 of 7 files"; 1 skipped with none imported
    // gives "Skipped 1 file". The noun follows the total.
    const QString text = imported >= 1
        ? QStringLiteral("Skipped %1 of %2 %3").arg(QString::number(skipped), QString::number(total), noun)
        : QStringLiteral("Skipped %1 %2").arg(QString::number(skipped), noun);
    // Each file by name with its reason, as the log lines of the import have them; a long list
    // stops after a few, the rest are in the log.
    constexpr qsizetype namedFiles = 3;
    const qsizetype named = std::min(skipped, namedFiles);
    QStringList files;
    for (qsizetype index = 0; index < named; ++index) {
        const SkippedFile& file = result.skipped.at(index);
        files << PathParts::fileName(file.url) + QStringLiteral(": ") + file.reason;
    }
    // E.g. 5 skipped: three are named, then "and 2 more: see Console", passed through
    // PlatformWords::apply.
    if (skipped > named) {
        const QString rest = QStringLiteral("and %1 more: see Console").arg(skipped - named);
        files << Support::PlatformWords::apply(rest);
    }
    return StatusNotice{text, files.join(QStringLiteral(", ")), shownAt};
}

StatusNotice StatusNotice::skinFailed(const QString& name, const QString& reason, Clock::time_point shownAt)
{
    return StatusNotice{QStringLiteral("Could not load ") + name, reason, shownAt};
}

StatusNotice StatusNotice::skinPartial(const QString& name, const QString& firstWarning, Clock::time_point shownAt)
{
    return StatusNotice{name + QStringLiteral(" is partial: ") + firstWarning, std::nullopt, shownAt};
}

StatusNotice StatusNotice::playbackFailed(const PlaybackFailure& failure, Clock::time_point shownAt)
{
    const QString prefix = QStringLiteral("Could not play ");
    QString text;
    // Two or more failures in a row that were not skipped are counted instead of named; otherwise
    // the notice names the track's title, or says "this track" when there is no track.
    if (!failure.skipped && failure.consecutiveFailures >= 2)
        text = prefix + QString::number(failure.consecutiveFailures) + QStringLiteral(" tracks");
    else
        text = prefix + (failure.track ? failure.track->title : QStringLiteral("this track"));
    return StatusNotice{text, failure.message, shownAt};
}

} // namespace AudioCore
