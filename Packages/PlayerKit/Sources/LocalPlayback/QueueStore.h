// Keeps the local play queue in "queue.json" in the application's data folder, so the queue
// outlives the application.
//
// The file: one compact JSON object, keys sorted, absent values left out (never null), UUIDs
// upper-case:
//   {"currentIndex":1,"items":[{"album":…,"artist":…,"bitrate":…,"channels":…,"duration":…,
//    "id":…,"mediaID":{"kind":…,"rawValue":…},"sampleRate":…,"source":{"kind":"file",
//    "path":…},"title":…}],"repeat":"off|all|one","shuffle":false,"version":1}
// Reading is strict about everything but an entry's "source": a source of another kind or
// shape only drops that entry (counted), while any other fault makes the whole file unreadable,
// which loads as no queue at all and is set aside. Numbers that must be integers are checked for being whole and
// in range before they convert.
//
// A value type holding only the file's path: copies may save from any thread. Two saves that
// overlap each replace the file whole; the caller orders them (see QueueAutosaver).
#pragma once

#include "LocalPlayback/QueueSnapshot.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace LocalPlayback {

class QueueStore {
public:
    struct LoadedQueue {
        QueueSnapshot snapshot;
        // Saved entries left out because their source was missing or of an unknown kind.
        qsizetype droppedItems = 0;

        bool operator==(const LoadedQueue&) const = default;
    };

    // The queue file below the data folder's parent: <parent>/<identifier>/queue.json, the
    // identifier being "co.quorbel.tavlen" when none is given
    // (~/.local/share/co.quorbel.tavlen/queue.json by default).
    static QString defaultURL(const std::optional<QString>& bundleIdentifier = std::nullopt);

    // `fileURL` is the absolute path of the queue file.
    explicit QueueStore(QString fileURL) : fileURL_(std::move(fileURL)) {}

    const QString& fileURL() const { return fileURL_; }

    // Writes the snapshot, creating the folder when missing, replacing the file whole. A
    // non-finite duration is written as 0 and a non-finite sample rate is left out, so every
    // snapshot can be saved. Throws Support::AtomicFileError; the old file then stays as it was.
    // Logs nothing.
    void save(const QueueSnapshot& snapshot) const;

    // What loading found: the saved queue, or none; and where a damaged file was set aside.
    struct LoadOutcome {
        std::optional<LoadedQueue> queue;
        // The new path of a file that was there but held no queue; none when nothing was set
        // aside (no file, a queue read, or the rename failed).
        std::optional<QString> setAsidePath;
    };

    // The saved queue; none when there is no file. Anything else at the path that holds no
    // queue (damaged, unreadable, another version, a folder, a FIFO) is never overwritten by the
    // next save: it is renamed aside as "queue.json.corrupt" (Support::AsideFile) with one
    // warning, or one warning says it could not be. Logs the count of dropped entries at info
    // level when there are any.
    LoadOutcome loadOrSetAside() const;
    std::optional<LoadedQueue> loadQueue() const { return loadOrSetAside().queue; }
    std::optional<QueueSnapshot> load() const;

    // The file's bytes for a snapshot, and the queue those bytes hold (without the log line).
    static QByteArray encode(const QueueSnapshot& snapshot);
    static std::optional<LoadedQueue> decode(const QByteArray& bytes);

private:
    QString fileURL_;
};

} // namespace LocalPlayback
