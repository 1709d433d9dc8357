// Mini time characters from the main window status.
#include "SkinKit/Display/MiniTime.h"

#include "SkinKit/Display/MainWindowStatus.h"

namespace SkinKit {

namespace {

// A missing digit becomes one space, so the five cells keep their places.
QString digitCharacter(std::optional<int> digit)
{
    return digit ? QString::number(*digit) : QStringLiteral(" ");
}

} // namespace

QStringList MiniTime::characters(const MainWindowStatus& status)
{
    // States other than stopped use the same TimeDigits as the main display.
    if (status.transport == Transport::stopped)
        return blank();
    const TimeDigits digits = TimeDigits::shown(status.timeMode, status.elapsed, status.duration);
    // The sign cell is "-" in remaining mode and a space otherwise, matching showsMinus for every
    // state but stopped.
    return {status.timeMode == TimeMode::remaining ? QStringLiteral("-") : QStringLiteral(" "),
            digitCharacter(digits.minutesTens), digitCharacter(digits.minutesOnes),
            digitCharacter(digits.secondsTens), digitCharacter(digits.secondsOnes)};
}

const QStringList& MiniTime::blank()
{
    static const QStringList five(5, QStringLiteral(" "));
    return five;
}

} // namespace SkinKit
