#include "AudioCore/StatusNotice.h"

#include "AudioCore/Import/LocalImport.h"
#include "AudioCore/PlaybackFailure.h"
#include "Support/PlatformWords.h"

namespace AudioCore {

std::optional<StatusNotice> StatusNotice::skipped(const LocalImport& result, Clock::time_point shownAt)
{
    const qsizetype skipped = result.skipped.size();
    const qsizetype imported = result.tracks.size();
    if (skipped == 0)
        return std::nullopt;
    const qsizetype total = skipped + imported;
    const QString noun = total == 1 ? QStringLiteral("file") : QStringLiteral("files");
    const QString text = imported >= 1
        ? QStringLiteral("Skipped %1 of %2 %3").arg(QString::number(skipped), QString::number(total), noun)
        : QStringLiteral("Skipped %1 %2").arg(QString::number(skipped), noun);
    return StatusNotice{text, Support::PlatformWords::apply(QStringLiteral("see Console")), shownAt};
}

StatusNotice StatusNotice::skinFailed(const QString& name, Clock::time_point shownAt)
{
    return StatusNotice{QStringLiteral("Could not load ") + name, std::nullopt, shownAt};
}

StatusNotice StatusNotice::skinPartial(const QString& name, const QString& firstWarning, Clock::time_point shownAt)
{
    return StatusNotice{name + QStringLiteral(" is partial: ") + firstWarning, std::nullopt, shownAt};
}

StatusNotice StatusNotice::playbackFailed(const PlaybackFailure& failure, Clock::time_point shownAt)
{
    const QString prefix = QStringLiteral("Could not play ");
    QString text;
    if (!failure.skipped && failure.consecutiveFailures >= 2)
        text = prefix + QString::number(failure.consecutiveFailures) + QStringLiteral(" tracks");
    else
        text = prefix + (failure.track ? failure.track->title : QStringLiteral("this track"));
    return StatusNotice{text, failure.message, shownAt};
}

} // namespace AudioCore
