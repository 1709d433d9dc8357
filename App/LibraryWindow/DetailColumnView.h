// A page of the library window's detail column that pushes a track list: a heading (title-2
// bold) over the page's own content, and, while the owner says so (showPushed), the track list in
// their place. The slim title bar "library.detail.title" holds Back, shown only while the track
// list is pushed, and the pushed list's heading; Back calls back(), and a new heading of the
// track list calls refresh(). The owner decides what is pushed and rebinds the track list.
//
// The keyboard follows what opens: when the track list is pushed while the focus is in the page
// (an album picked from the keyboard), the track list takes it; when it goes (Back) while the
// focus is in it or on Back, the page's list takes it again.
//
// Main thread.
#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace Tavlen {

class DetailTitleBar;
class PlayerModel;
class TrackListView;

class DetailColumnView : public QWidget {
    Q_OBJECT

public:
    // Whether the track list is pushed.
    bool isPushed() const { return pushed_; }
    TrackListView& tracks() const { return *tracks_; }
    QToolButton& backButton() const { return *back_; }
    QString title() const;
    // Gives the focus to what the column shows: the pushed track list, else the page's list.
    void focusContent();

protected:
    // `heading` is the page's heading label, which the column lays out and owns.
    DetailColumnView(PlayerModel& player, QLabel* heading, QWidget* parent);

    // The page under the heading: its content is added to pageLayout().
    QWidget* page() const { return page_; }
    QVBoxLayout* pageLayout() const { return pageLayout_; }
    QLabel* headingLabel() const { return heading_; }
    // Shows the track list (Back and its heading in the title bar) or the page.
    void showPushed(bool pushed);

    // Back was pressed: the owner clears what pushed the track list.
    virtual void back() = 0;
    // The shown state follows the owner's model again.
    virtual void refresh() = 0;
    // Gives the focus to the page's list: the first list the page shows.
    virtual void focusPage();

private:
    DetailTitleBar* titleBar_;
    QToolButton* back_;
    QLabel* title_;
    QStackedLayout* stack_;
    QWidget* page_;
    QVBoxLayout* pageLayout_;
    QLabel* heading_;
    TrackListView* tracks_;
    bool pushed_ = false;
};

} // namespace Tavlen
