/*
 * Uses the injected beep action, falling back to the system beep.
 */
#include "SkinViewEnvironment.h"

#include <QApplication>

namespace Tavlen {

void SkinViewEnvironment::callBeep() const
{
    if (beep)
        beep();
    else
        QApplication::beep();
}

} // namespace Tavlen
