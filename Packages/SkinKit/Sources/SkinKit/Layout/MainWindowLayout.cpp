// Main window geometry: button rectangles and the sprite-name rules of the clutter bar and the
// transport buttons.
#include "SkinKit/Layout/MainWindowLayout.h"

namespace SkinKit {

// Four 9 x 9 squares on the title bar, all at y 3. Options sits at the left; the other three are
// packed at the right edge with 1-pixel gaps (244 to 253, 254 to 263, 264 to 273). A value outside
// the enum falls through to an empty rect.
QRectF MainWindowLayout::rect(TitleButton button)
{
    switch (button) {
    case TitleButton::options: return {6, 3, 9, 9};
    case TitleButton::minimize: return {244, 3, 9, 9};
    case TitleButton::shade: return {254, 3, 9, 9};
    case TitleButton::close: return {264, 3, 9, 9};
    }
    return {};
}

// The heights alternate 8, 7, 7, 8, 7, so each button starts where the one above ends: 25+8 = 33,
// 33+7 = 40, 40+7 = 47, 47+8 = 55, and 55+7 = 62 closes the bar.
QRectF MainWindowLayout::rect(ClutterButton button)
{
    switch (button) {
    case ClutterButton::mainMenu: return {10, 25, 8, 8};
    case ClutterButton::alwaysOnTop: return {10, 33, 8, 7};
    case ClutterButton::fileInfo: return {10, 40, 8, 7};
    case ClutterButton::doubleSize: return {10, 47, 8, 8};
    case ClutterButton::visualizer: return {10, 55, 8, 7};
    }
    return {};
}

// Previous through stop are 23 wide and touch each other; next is 22 wide and ends at 130. Eject
// stands 6 pixels further right, one pixel lower and two pixels shorter.
QRectF MainWindowLayout::rect(Transport button)
{
    switch (button) {
    case Transport::previous: return {16, 88, 23, 18};
    case Transport::play: return {39, 88, 23, 18};
    case Transport::pause: return {62, 88, 23, 18};
    case Transport::stop: return {85, 88, 23, 18};
    case Transport::next: return {108, 88, 22, 18};
    case Transport::eject: return {136, 89, 22, 16};
    }
    return {};
}

// Only the letter varies, so doubleSize gives "MAIN_CLUTTER_BAR_BUTTON_D_SELECTED".
QString MainWindowLayout::spriteName(ClutterButton button)
{
    QChar letter;
    switch (button) {
    case ClutterButton::mainMenu: letter = u'O'; break;
    case ClutterButton::alwaysOnTop: letter = u'A'; break;
    case ClutterButton::fileInfo: letter = u'I'; break;
    case ClutterButton::doubleSize: letter = u'D'; break;
    case ClutterButton::visualizer: letter = u'V'; break;
    }
    return QStringLiteral("MAIN_CLUTTER_BAR_BUTTON_") + letter + QStringLiteral("_SELECTED");
}

// A pressed button gets "_ACTIVE" appended, so a pressed play gives "MAIN_PLAY_BUTTON_ACTIVE".
QString MainWindowLayout::spriteName(Transport button, bool pressed)
{
    QString name;
    switch (button) {
    case Transport::previous: name = QStringLiteral("MAIN_PREVIOUS_BUTTON"); break;
    case Transport::play: name = QStringLiteral("MAIN_PLAY_BUTTON"); break;
    case Transport::pause: name = QStringLiteral("MAIN_PAUSE_BUTTON"); break;
    case Transport::stop: name = QStringLiteral("MAIN_STOP_BUTTON"); break;
    case Transport::next: name = QStringLiteral("MAIN_NEXT_BUTTON"); break;
    case Transport::eject: name = QStringLiteral("MAIN_EJECT_BUTTON"); break;
    }
    if (pressed)
        name += QStringLiteral("_ACTIVE");
    return name;
}

} // namespace SkinKit
