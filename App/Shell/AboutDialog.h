// The About box: the application's icon, its name, its version and one line of what it is, in a
// small window titled "About Tavlen" that belongs to the window whose menu asked for it (grouped
// with it by the window manager; centred on it unless its creator places it) and is as wide as
// its title and texts need. One box at a time: asking again brings the open one forward. It does not hold the other windows'
// input, and it is gone when closed.
//
// Main thread.
#pragma once

#include <QDialog>

#include <functional>

namespace Tavlen {

class AboutDialog final : public QDialog {
    Q_OBJECT

public:
    // The side of the icon, in pixels.
    static constexpr int iconSide = 64;

    // `version` empty: no version line.
    AboutDialog(const QString& version, QWidget* parent = nullptr);

    // Shows the box over the active window, or brings the open one forward; the box. `created`
    // runs with a new box before it shows.
    static AboutDialog* present(const QString& version, const std::function<void(QWidget& box)>& created = {});
};

} // namespace Tavlen
