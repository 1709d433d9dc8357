// Shows a file in the desktop's file manager with the file selected, as "Show in Files" asks:
// org.freedesktop.FileManager1.ShowItems([the file's URI], "") on the session bus, which file
// managers of the freedesktop desktops own or are started for. When no file manager offers it, the
// call fails or no answer comes within callTimeout, the file's folder opens with its default
// handler instead.
//
// Main thread: the answer is awaited on the event loop, never blocking it.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace Tavlen {

class FileManagerReveal {
public:
    static constexpr std::chrono::milliseconds callTimeout{5000};
    static QString service() { return QStringLiteral("org.freedesktop.FileManager1"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/FileManager1"); }

    using OpenFolder = std::function<void(const QUrl& folder)>;

    FileManagerReveal(QDBusConnection bus, OpenFolder openFolder);

    // `path`: an absolute file path.
    void reveal(const QString& path) const;

private:
    QDBusConnection bus_;
    OpenFolder openFolder_;
};

} // namespace Tavlen
