// The slim bar under the playlist list with the playlists model's message (a refusal or a failed
// playlist operation): a warning symbol, the message in the caption font on at most two lines,
// and an icon-only "Dismiss" button that calls dismissMessage(). Without a message the bar is
// hidden and takes no space.
//
// Main thread.
#pragma once

#include <QMetaObject>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace LibraryBrowser {
class PlaylistsModel;
}

namespace Tavlen {

class PlaylistMessageBar final : public QWidget {
    Q_OBJECT

public:
    explicit PlaylistMessageBar(QWidget* parent = nullptr);

    // Follows this model; null shows nothing.
    void setModel(std::shared_ptr<LibraryBrowser::PlaylistsModel> model);

    QString message() const;

private:
    void refresh();

    std::shared_ptr<LibraryBrowser::PlaylistsModel> model_;
    QMetaObject::Connection connection_;
    QLabel* text_;
    QToolButton* dismiss_;
};

} // namespace Tavlen
