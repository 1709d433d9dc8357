#include "SkinKit/Menus/MainMenuShortcut.h"

#include <QKeySequence>

namespace SkinKit {

QKeySequence MainMenuShortcut::keySequence() const
{
    if (key.size() != 1)
        return {};
    Qt::KeyboardModifiers qtModifiers;
    if (modifiers & Modifier::command)
        qtModifiers |= Qt::ControlModifier;
    if (modifiers & Modifier::option)
        qtModifiers |= Qt::AltModifier;
    if (modifiers & Modifier::shift)
        qtModifiers |= Qt::ShiftModifier;
    if (modifiers & Modifier::control)
        qtModifiers |= Qt::MetaModifier;
    // Qt's key codes of letters, digits, brackets and the space are their upper-case Latin-1
    // values.
    const auto qtKey = static_cast<Qt::Key>(key.at(0).toUpper().unicode());
    return QKeySequence(QKeyCombination(qtModifiers, qtKey));
}

} // namespace SkinKit
