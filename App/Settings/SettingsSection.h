// One section of the Settings window's grouped forms: a header, the rows, and a footer caption in
// the secondary colour. A row is any widget; a row that is hidden takes no space, which is how a
// row "whose condition does not hold" is left out. The look is the style's default.
//
// Also the few helpers every tab uses to make its rows: plain-text labels (model texts are never
// read as rich text), horizontal rows, and the secondary and red text colours.
//
// Main thread.
#pragma once

#include <QString>
#include <QWidget>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace Tavlen {

class SettingsSection final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSection(const QString& header, QWidget* parent = nullptr);

    // Adds a row below the others; answers it.
    QWidget* addRow(QWidget* row);
    // Sets the footer text (empty hides it); answers the footer label.
    QLabel* setFooter(const QString& text);
    QLabel* header() const { return header_; }
    QLabel* footer() const { return footer_; }
    // The frame the rows stand in.
    QWidget* body() const { return body_; }

    // Helpers ----------------------------------------------------------------------------------
    // A plain-text label (word wrap off unless asked).
    static QLabel* label(const QString& text, QWidget* parent = nullptr, bool wrap = false);
    // A row widget laying out `items` horizontally, vertically centred, default spacing, no
    // margins; a null item stands for a flexible space.
    static QWidget* hbox(std::initializer_list<QWidget*> items, QWidget* parent = nullptr);
    // Sets the text colour: the secondary colour, or the palette's own.
    static void setSecondary(QWidget& widget, bool secondary);
    // Sets the text colour to red, or back to the palette's own.
    static void setRed(QWidget& widget, bool red);
    // Sets a label's text only when it differs.
    static void setText(QLabel& label, const QString& text);

private:
    QLabel* header_;
    QWidget* body_;
    QVBoxLayout* rows_;
    QLabel* footer_;
};

} // namespace Tavlen
