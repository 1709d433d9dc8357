// The slim bar under a playlist's tracks: the edit in flight (a small spinner and "Moving…" or
// "Removing 3 tracks…") or, when nothing is pending, the last edit's failure with "Retry" and
// "Dismiss". A pending edit hides an error until it ends. With neither the bar is hidden and
// takes no space.
//
// Main thread.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace LibraryBrowser {
class PlaylistEditor;
}

namespace Tavlen {

class PlaylistEditBar final : public QWidget {
    Q_OBJECT

public:
    explicit PlaylistEditBar(QWidget* parent = nullptr);

    // Follows this editor; null shows nothing.
    void setEditor(std::shared_ptr<LibraryBrowser::PlaylistEditor> editor);

    // What shows: the pending text, the error text, or empty.
    QString pendingText() const;
    QString errorText() const;

private:
    void refresh();

    std::shared_ptr<LibraryBrowser::PlaylistEditor> editor_;
    QList<QMetaObject::Connection> connections_;
    QWidget* pendingRow_;
    QLabel* pendingLabel_;
    QWidget* errorRow_;
    QLabel* errorLabel_;
};

} // namespace Tavlen
