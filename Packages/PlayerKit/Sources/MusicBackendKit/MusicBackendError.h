// The failures of a music source. Callers decide by kind(), never by text: the sources layer
// counts unreachable and unauthorized while browsing as a failure of the source, and
// notConfigured from connect() as a source that needs setting up.
//
// The four message kinds (notConfigured, unreachable, backend, forbidden) describe themselves by
// the source's own sentence, unchanged ("" stays ""); the others have fixed texts.
#pragma once

#include "MusicBackendKit/BackendCapabilities.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/OutputDevice.h"
#include "Support/UserFacingError.h"

#include <QString>

namespace MusicBackendKit {

class MusicBackendError : public Support::UserFacingError {
public:
    enum class Kind {
        notConfigured,  // the source is not set up (no folder chosen, no server configured)
        notConnected,   // the operation needs a live connection and there is none
        unreachable,    // the source cannot be reached
        unauthorized,   // the source refused the sign-in
        notFound,       // the item is not (or no longer) in the library
        unsupported,    // the source lacks the capability
        unknownOutput,  // the output is not one of the source's outputs
        backend,        // any other failure, described by the source
        forbidden,      // the source refused the operation for lack of rights
    };

    static MusicBackendError notConfigured(QString message);
    static MusicBackendError notConnected();
    static MusicBackendError unreachable(QString message);
    static MusicBackendError unauthorized();
    static MusicBackendError notFound(MediaID id);
    static MusicBackendError unsupported(BackendCapabilities missing);
    static MusicBackendError unknownOutput(OutputDevice::ID output);
    static MusicBackendError backend(QString message);
    static MusicBackendError forbidden(QString message);

    Kind kind() const { return kind_; }
    // The payloads; each is meaningful only for its kinds and empty otherwise.
    const QString& message() const { return message_; }              // the four message kinds
    const MediaID& id() const { return id_; }                        // notFound
    BackendCapabilities capabilities() const { return capabilities_; } // unsupported
    const OutputDevice::ID& output() const { return output_; }       // unknownOutput

    QString description() const override;

    friend bool operator==(const MusicBackendError& a, const MusicBackendError& b);
    friend size_t qHash(const MusicBackendError& e, size_t seed = 0) { return e.hash(seed); }

private:
    explicit MusicBackendError(Kind kind) : kind_(kind) {}
    static MusicBackendError withMessage(Kind kind, QString message);
    size_t hash(size_t seed) const;

    Kind kind_;
    QString message_;
    MediaID id_;
    BackendCapabilities capabilities_;
    OutputDevice::ID output_;
};

} // namespace MusicBackendKit
