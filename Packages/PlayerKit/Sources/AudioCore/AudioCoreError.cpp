/*
 * Builds the audio engine's errors through one factory per kind, each setting only the field its
 * kind uses, and turns them into user text. The two wrapping kinds copy the lower error's
 * description when built, so the error keeps no reference to the lower error.
 */
#include "AudioCore/AudioCoreError.h"

namespace AudioCore {

AudioCoreError AudioCoreError::engineStart(const Support::UserFacingError& underlying)
{
    AudioCoreError error(Kind::engineStart);
    // Copied as text now, so this error can outlive the lower error it wraps.
    error.underlyingDescription = underlying.description();
    return error;
}

AudioCoreError AudioCoreError::unresolvableSource(Track::Source source)
{
    AudioCoreError error(Kind::unresolvableSource);
    error.source = std::move(source);
    return error;
}

AudioCoreError AudioCoreError::outputDevice(const Support::UserFacingError& underlying)
{
    AudioCoreError error(Kind::outputDevice);
    error.underlyingDescription = underlying.description();
    return error;
}

AudioCoreError AudioCoreError::unsupportedStreamFormat()
{
    return AudioCoreError(Kind::unsupportedStreamFormat);
}

QString AudioCoreError::description() const
{
    switch (kind) {
    case Kind::engineStart:
        return QStringLiteral("Could not start the audio engine: ") + underlyingDescription;
    case Kind::unresolvableSource:
        return QStringLiteral("This track is not available as a local file.");
    case Kind::outputDevice:
        return QStringLiteral("Could not switch the audio output device: ") + underlyingDescription;
    case Kind::unsupportedStreamFormat:
        return QStringLiteral("The stream's audio format is not supported.");
    }
    // Reached only for a kind value outside the four cases.
    return {};
}

bool AudioCoreError::affectsWholeSource() const
{
    // True for every kind except unresolvableSource.
    return kind != Kind::unresolvableSource;
}

} // namespace AudioCore
