// The five characters of the mini time display in the main window's shade strip: sign, minutes
// tens, minutes ones, seconds tens, seconds ones; a blank cell is one space. Skin::miniTimeImage
// draws them.
#pragma once

#include <QStringList>

namespace SkinKit {

struct MainWindowStatus;

struct MiniTime {
    static QStringList characters(const MainWindowStatus& status);
    // Five blanks: the stopped display, and the off phase of the paused blink.
    static const QStringList& blank();
};

} // namespace SkinKit
