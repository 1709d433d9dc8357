// Why a file that is still arriving cannot be played progressively. notStreamable makes the
// player fall back to playing the whole file once it is there; its reason goes to the log only.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>
#include <cstdint>

namespace AudioCore {

class ProgressiveError : public Support::UserFacingError {
public:
    enum class Kind { notStreamable, open, read, formatUnsupported };

    // Statuses the reader makes up itself.
    static constexpr int32_t noOpenFile = -38;
    static constexpr int32_t shortRangeFetch = -39;
    static constexpr int32_t stalledTransfer = -40;

    static ProgressiveError notStreamable(QString reason);
    static ProgressiveError open(int32_t status);
    static ProgressiveError read(int32_t status);
    static ProgressiveError formatUnsupported();

    QString description() const override;
    bool operator==(const ProgressiveError& other) const;

    Kind kind;
    QString reason; // notStreamable: "unknown length" or "range budget spent"
    int32_t status = 0; // open and read

private:
    explicit ProgressiveError(Kind kind) : kind(kind) {}
};

} // namespace AudioCore
