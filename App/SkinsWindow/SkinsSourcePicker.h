// The Skins window's source picker: two checkable buttons, "Library" and "Museum", in one
// exclusive group; accessible name "Source", objectName "skins.source". Each toolbar carries an
// instance of its own, both showing the window's one source: setSource() shows a value without
// signalling; a user's choice is told through sourceChosen.
//
// Main thread.
#pragma once

#include "PlayerModel/SkinsSource.h"

#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace Tavlen {

class SkinsSourcePicker final : public QWidget {
    Q_OBJECT

public:
    explicit SkinsSourcePicker(SkinsSource source, QWidget* parent = nullptr);

    void setSource(SkinsSource source);
    SkinsSource source() const { return source_; }
    // The button of a source (tests click it).
    QToolButton* button(SkinsSource source) const;

Q_SIGNALS:
    void sourceChosen(SkinsSource source);

private:
    SkinsSource source_;
    QButtonGroup* group_;
};

} // namespace Tavlen
