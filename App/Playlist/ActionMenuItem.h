// A menu entry that runs a function when chosen: the items of the playlist window's pop-up menus.
// Main thread only.
#pragma once

#include <QAction>
#include <QString>

#include <functional>

namespace Tavlen {

class ActionMenuItem final : public QAction {
    Q_OBJECT

public:
    ActionMenuItem(const QString& title, std::function<void()> handler, QObject* parent = nullptr);

private:
    void fire();

    std::function<void()> handler_;
};

} // namespace Tavlen
