// The last step of an indexing pass: from the walk, the pass's track records (by job index) and
// its skipped files, the finished index. Albums without an indexed track are dropped; each
// album's tracks are put in playing order (disc, track number, path); each album gets one
// artwork reference, shared by its tracks: its cover file, else the previous pass's choice when
// the album's first file is unchanged, else the picture embedded in its first file; artists
// and albums are put in browsing order, each artist taking its first album's artwork; the
// skipped files are sorted. Orders of texts are the file browser's (Support::NameOrder), with
// each list's keys made once; a track's path is compared only with the paths of its album's
// tracks whose disc and number are the same.
//
// Sized for folders of some 100,000 tracks: the albums are sorted by job index, and each track
// record is copied once, straight into the index; when the tracks come out as the previous
// index's own, in its order (an unchanged folder), the index shares that list instead.
//
// Blocking (the embedded-artwork probes read files): runs on the pass's worker thread.
#pragma once

#include "FolderBackendKit/FolderIndex.h"
#include "FolderBackendKit/FolderWalk.h"
#include "Support/CancellationToken.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace FolderBackendKit {

class FolderIndexAssembly {
public:
    // The picture embedded in the audio file at a path, or none; never throws. Called one album
    // after another on the assembly's thread.
    using ArtworkProbe = std::function<std::optional<QByteArray>(const QString& path)>;

    // `tracks`: one per job of the walk, the job's record (copied into the index), null for a job
    // whose file was skipped. `rootPath` the resolved music folder (stored as the index's root);
    // `previous` the previous index of the same folder. Throws CancelledError, tested at each
    // album that has tracks.
    static FolderIndex assemble(const FolderWalk& walk, const std::vector<const FolderTrack*>& tracks,
                                QList<FolderSkippedFile> skipped, const QString& rootPath,
                                const std::optional<FolderIndex>& previous, const ArtworkProbe& probe,
                                const Support::CancellationToken& token = {});
};

} // namespace FolderBackendKit
