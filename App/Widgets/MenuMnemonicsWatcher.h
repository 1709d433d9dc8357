// Gives every menu of the application its mnemonics as it opens (MenuMnemonics::assign over the
// menu's items), whoever built it: context menus, the playlist window's menus, pop-ups filled on
// the fly. A menu's items get their letters after its aboutToShow, so items whose titles change
// there (a refreshed "Play"/"Pause") are covered too. Installed once on the application.
//
// Main thread.
#pragma once

#include <QObject>

namespace Tavlen {

class MenuMnemonicsWatcher final : public QObject {
    Q_OBJECT

public:
    explicit MenuMnemonicsWatcher(QObject* parent = nullptr);
    ~MenuMnemonicsWatcher() override;

protected:
    // QObject
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Tavlen
