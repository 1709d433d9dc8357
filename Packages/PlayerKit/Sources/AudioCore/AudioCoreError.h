// The audio engine's own failures. The two cases that wrap a lower error put a fixed prefix
// ending in ": " before the lower error's description and add nothing after it.
#pragma once

#include "AudioCore/SourceScopedError.h"
#include "AudioCore/Track.h"
#include "Support/UserFacingError.h"

namespace AudioCore {

class AudioCoreError : public Support::UserFacingError, public SourceScopedError {
public:
    enum class Kind { engineStart, unresolvableSource, outputDevice, unsupportedStreamFormat };

    static AudioCoreError engineStart(const Support::UserFacingError& underlying);
    static AudioCoreError unresolvableSource(Track::Source source);
    static AudioCoreError outputDevice(const Support::UserFacingError& underlying);
    static AudioCoreError unsupportedStreamFormat();

    QString description() const override;
    bool affectsWholeSource() const override;

    Kind kind;
    QString underlyingDescription; // engineStart and outputDevice
    Track::Source source; // unresolvableSource

private:
    explicit AudioCoreError(Kind kind) : kind(kind) {}
};

} // namespace AudioCore
