// The application's one "File Info" panel: a tool window 320 wide, created on the first show
// (told through windowCreated before it shows, so the shell places it), kept when closed (closing
// hides it). Each show puts a new FileInfoView of the record into it, sizes the panel to it as far
// as the screen holds it (the rows scroll past that) and brings it forward; it does not follow
// later changes of the track.
//
// Main thread only.
#pragma once

#include "AudioCore/TrackInfo.h"
#include "FileInfoView.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace Tavlen {

class WindowContentScroll;

class FileInfoPanel final : public QObject {
    Q_OBJECT

public:
    // The process's panel, built on first use.
    static FileInfoPanel& shared();

    void show(const AudioCore::TrackInfo& info);

    // The panel; null before the first show.
    QWidget* window() const { return window_; }
    FileInfoView* view() const { return view_; }
Q_SIGNALS:
    // With each new window, before it first shows, so the application's menu actions reach it and
    // the shell places it.
    void windowCreated(QWidget& window);

private:
    // Sizes the panel to its view as far as the screen holds it, and keeps a panel on screen there.
    void fit();

    QPointer<QWidget> window_;
    WindowContentScroll* scroll_ = nullptr; // the window's
    QPointer<FileInfoView> view_;
};

} // namespace Tavlen
