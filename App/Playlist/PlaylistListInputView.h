// The list input of the playlist window: a plain widget over the skin-drawn track list that
// paints nothing and takes the list's pointer and key input: click, Ctrl-click, Shift-click,
// double click to play, drag to reorder, wheel, Return, Delete, Select All, and the keys that move
// the selection (Up, Down, Page Up, Page Down, Home, End; Shift extends). It takes the window's
// focus when it shows, and while it shows the window controller makes it the window's focus proxy,
// so the keys work however the window became active, without a click on the list. Its frame (skin
// (12, 23), 243 + 25w x 52 + 29h, hidden when shaded) and scale come from the window controller;
// points become skin pixels by dividing by the scale.
//
// Pass-through: while a bottom-bar menu is open, the widget's input mask leaves out that menu's
// entries and side bar, so a press there reaches the skin-drawn menu beneath. Any other press
// closes the menu and acts on the list.
//
// Row drag: from a plain single press on a row until the release; every row boundary crossed moves
// the selection by one row, back and forth, and a pointer outside the list moves nothing.
//
// Main thread only.
#pragma once

#include <QWidget>

#include <optional>

namespace Tavlen {

class PlaylistModel;

class PlaylistListInputView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit PlaylistListInputView(PlaylistModel& model, QWidget* parent = nullptr);

    double scale() const { return scale_; }
    // 1 or 2; recomputes the mask.
    void setScale(double scale);

protected:
    // QWidget
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The row at y skin pixels from the view's top, or none below the rows.
    std::optional<int> row(double y) const;
    // Closes the menu, ends a drag and answers the row under the press.
    std::optional<int> beginPress(const QMouseEvent& event);
    static bool isListKey(const QKeyEvent& event);
    // The row the keys move from: the far end of a range made with Shift, else the anchor (the
    // row last clicked), else the lowest selected row; none with nothing to go by.
    std::optional<int> keyRow() const;
    // Up, Down, Page Up, Page Down, Home or End, with Shift extending as a shift-click does.
    void moveSelection(const QKeyEvent& event);
    void updateMask();

    PlaylistModel& model_;
    double scale_ = 1;
    std::optional<double> dragStartY_;  // skin pixels from the view's top
    int lastDiff_ = 0;                  // rows already moved in this drag
};

} // namespace Tavlen
