// The content-unavailable form: a large symbol, a title, an optional description and optional
// action buttons, centred in the space it is given. Titles and descriptions are shown as plain
// text, so a server's message shows as it came, and wrap at word breaks: a long message shows
// whole and never widens the column it stands in. Actions sit side by side, or one above the
// other (setActionsStacked), which keeps a column narrow.
//
// Main thread.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace Tavlen {

class PlaceholderView final : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderView(QWidget* parent = nullptr);

    // Shows the symbol, the title and the description (none when empty); drops every action.
    void setContent(const QString& symbol, const QString& title, const QString& description = {});
    // Adds a button under the description; the action runs on each click.
    QPushButton* addAction(const QString& title, const QString& objectName, std::function<void()> action);
    // Actions one above the other, each as wide as the widest.
    void setActionsStacked(bool stacked);

    QString symbol() const { return symbol_; }
    QString title() const;
    QString description() const;

private:
    QString symbol_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* description_;
    QBoxLayout* actions_;
};

} // namespace Tavlen
