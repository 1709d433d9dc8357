// The classic equalizer preset library file ("Winamp EQ library file v1.1", extensions eqf and
// q1): a 31-byte header, then 268-byte records of a 257-byte Windows-1252 name and eleven slider
// bytes (ten bands, then the preamp), each holding 64 minus the slider value. Works on bytes in
// memory; reads files from users, so nothing is read past the buffer.
#pragma once

#include "Support/UserFacingError.h"

#include <QByteArray>
#include <QList>

namespace AudioCore {

struct EQPreset;

class EQFFile {
public:
    class ParseError : public Support::UserFacingError {
    public:
        enum class Kind { invalidHeader, truncated };
        explicit ParseError(Kind kind) : kind(kind) {}
        // The case name: the player model shows it as the detail of its notice.
        QString description() const override;
        Kind kind;
    };

    static constexpr const char* header = "Winamp EQ library file v1.1";
    static constexpr int headerBytes = 31;
    static constexpr int recordBytes = 268;

    // The presets in file order. Throws ParseError.
    static QList<EQPreset> parse(const QByteArray& bytes);

    // Every record is written whole: each preset's gains are normalized and its preamp clamped
    // first, so a preset decoded with any number of gains cannot misalign the records after it.
    static QByteArray serialize(const QList<EQPreset>& presets);
};

} // namespace AudioCore
