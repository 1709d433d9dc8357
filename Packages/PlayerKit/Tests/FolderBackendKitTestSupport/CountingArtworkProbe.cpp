/*
 * Records every path the probe is asked about and answers a fixed byte array for paths that end
 * with "/" plus a suffix registered through setPicture. The suffixes and the call log sit in one
 * State block guarded by a single mutex and shared through a shared_ptr. The function returned by
 * probe() therefore keeps logging into the same counters that calls() reads. Suffixes added after
 * probe() was handed out also take effect on later calls.
 */
#include "FolderBackendKitTestSupport/CountingArtworkProbe.h"

#include <QMutexLocker>

namespace FolderBackendKitTestSupport {

CountingArtworkProbe::CountingArtworkProbe() : state_(std::make_shared<State>()) {}

void CountingArtworkProbe::setPicture(const QString& suffix)
{
    const QMutexLocker lock(&state_->mutex);
    state_->pictures.insert(suffix);
}

QStringList CountingArtworkProbe::calls() const
{
    const QMutexLocker lock(&state_->mutex);
    return state_->calls;
}

// Matching on "/" + suffix means the suffix "a.flac" does not count "/x/ba.flac". A path that was
// asked twice counts twice.
int CountingArtworkProbe::calls(const QString& suffix) const
{
    const QMutexLocker lock(&state_->mutex);
    int count = 0;
    for (const QString& path : state_->calls)
        count += path.endsWith(u'/' + suffix) ? 1 : 0;
    return count;
}

FolderBackendKit::FolderIndexAssembly::ArtworkProbe CountingArtworkProbe::probe() const
{
    // The lambda captures its own copy of the shared_ptr, so it stays usable after this probe
    // object is destroyed.
    return [state = state_](const QString& path) -> std::optional<QByteArray> {
        const QMutexLocker lock(&state->mutex);
        state->calls.append(path);
        for (const QString& suffix : std::as_const(state->pictures)) {
            if (path.endsWith(u'/' + suffix))
                return QByteArray("picture");
        }
        return std::nullopt;
    };
}

} // namespace FolderBackendKitTestSupport
