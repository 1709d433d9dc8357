// The content-unavailable form: a large symbol, a title, an optional description line and
// optional action buttons, centred in the space it is given. Titles and descriptions are shown
// as plain text, so a server's message shows as it came.
//
// Main thread.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QHBoxLayout;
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

    QString symbol() const { return symbol_; }
    QString title() const;
    QString description() const;

private:
    QString symbol_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* description_;
    QHBoxLayout* actions_;
};

} // namespace Tavlen
