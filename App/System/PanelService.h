// Open and save panels, each awaited: the task that asks resumes on the main thread once the user
// has answered. A panel holds the input of the window it was asked from while it is up, and of
// every window when the request is application-modal. Main thread.
#pragma once

#include "AudioCore/Import/LocalTrackLoader.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tavlen {

struct PanelRequest {
    using NameFilter = AudioCore::LocalTrackLoader::ContentType; // a name and its glob patterns

    QString message;                 // the panel's title
    QString prompt;                  // the accept button's title
    QList<NameFilter> nameFilters;   // empty: any file
    QString suggestedName;           // save panels: the proposed file name
    QString defaultSuffix;           // save panels: added to a name typed without one
    bool choosesFiles = true;
    bool choosesFolders = false;
    bool allowsMultiple = false;
    std::optional<QString> startFolder;
    bool applicationModal = false;
    // Playlist files: save panels offer the playlist formats in a "Format:" box instead of the
    // name filters (PlaylistFormatChooser).
    bool choosesPlaylistFormat = false;
};

class PanelService {
public:
    virtual ~PanelService() = default;

    // The chosen paths, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QStringList>> open(PanelRequest request) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> save(PanelRequest request) = 0;

    // Playlist names
    // Asks for the name of a new server playlist, prefilled with `defaultName`: the name trimmed,
    // or nothing when cancelled or empty.
    virtual QCoro::Task<std::optional<QString>> askPlaylistName(QString defaultName) = 0;
};

} // namespace Tavlen
