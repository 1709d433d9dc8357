// A track resolver that answers with each track's own file, as the file resolver does, and lets
// a test script the rest: per-track errors, a source-wide error, a progressive answer, and held
// answers that the test releases in any order.
#pragma once

#include "AudioCore/Progressive/ProgressiveByteSource.h"
#include "AudioCore/TrackResolver.h"
#include "Support/Completion.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <exception>
#include <memory>

namespace AudioCoreTestSupport {

class FakeTrackResolver : public AudioCore::TrackResolver {
public:
    QHash<QUuid, std::exception_ptr> trackErrors;
    std::exception_ptr sourceError;
    std::shared_ptr<AudioCore::ProgressiveByteSource> progressive;
    bool holdResolves = false;
    bool holdLocalURLs = false;

    int resolveCount = 0;
    int localURLCount = 0;
    QList<Support::Completion<void>> heldResolves;
    QList<Support::Completion<void>> heldLocalURLs;

    QCoro::Task<QString> localURL(AudioCore::Track track) override;
    QCoro::Task<AudioCore::ResolvedAudio> resolve(AudioCore::Track track) override;

private:
    void throwIfFailing(const AudioCore::Track& track) const;
};

} // namespace AudioCoreTestSupport
