/*
 * Named factories build each kind of ProgressiveError and set only the field that kind uses.
 * description() maps each kind to one fixed sentence, and operator== compares kind, reason and
 * status together.
 */
#include "AudioCore/Progressive/ProgressiveError.h"

namespace AudioCore {

ProgressiveError ProgressiveError::notStreamable(QString reason)
{
    ProgressiveError error(Kind::notStreamable);
    error.reason = std::move(reason);
    return error;
}

ProgressiveError ProgressiveError::open(int32_t status)
{
    ProgressiveError error(Kind::open);
    error.status = status;
    return error;
}

ProgressiveError ProgressiveError::read(int32_t status)
{
    ProgressiveError error(Kind::read);
    error.status = status;
    return error;
}

ProgressiveError ProgressiveError::formatUnsupported()
{
    return ProgressiveError(Kind::formatUnsupported);
}

// Neither reason nor status reaches this text, so two notStreamable errors with different reasons
// read the same to the user.
QString ProgressiveError::description() const
{
    switch (kind) {
    case Kind::notStreamable:
        return QStringLiteral("This file cannot be played while it downloads.");
    case Kind::open:
        return QStringLiteral("This file is not a supported audio file.");
    case Kind::read:
        return QStringLiteral("This audio file could not be read.");
    case Kind::formatUnsupported:
        return QStringLiteral("This audio file's format is not supported.");
    }
    // Reached only for a value outside the four kinds; the caller then gets an empty string.
    return {};
}

bool ProgressiveError::operator==(const ProgressiveError& other) const
{
    return kind == other.kind && reason == other.reason && status == other.status;
}

} // namespace AudioCore
