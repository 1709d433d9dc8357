// The key equivalent of a main-menu item: one key character and its modifiers. The modifiers keep
// the menu model's own raw values (command 1, option 2, shift 4, control 8); keySequence() maps
// them onto Qt's keys as the rest of the application does: command is Ctrl, option Alt, control
// Meta.
#pragma once

#include <QFlags>
#include <QString>

class QKeySequence;

namespace SkinKit {

struct MainMenuShortcut {
    enum class Modifier {
        command = 1,
        option = 2,
        shift = 4,
        control = 8,
    };
    Q_DECLARE_FLAGS(Modifiers, Modifier)

    QString key;  // one character: a lower-case letter, a digit, a square bracket or a space
    Modifiers modifiers;

    QKeySequence keySequence() const;

    bool operator==(const MainMenuShortcut&) const = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MainMenuShortcut::Modifiers)

} // namespace SkinKit
