// Content digests of skin files and the validity of digest texts.
//
// A file is read once, in chunks, and both digests are fed from the same buffer. It is never
// memory-mapped: a mapped file that another program truncates ends the process with SIGBUS, and
// a skin replaced while a pass hashes it must not end the player. The file is opened
// non-blocking and read only when the open descriptor is a regular file, so a FIFO swapped in
// after a listing never holds the caller. A read that fails, or ends short of the size the file
// had when opened, throws the read error: Support::PlainError with the system's sentence for the
// errno ("No such file or directory", "Is a directory").
//
// Stateless; any thread, several at once.
#pragma once

#include "SkinLibrary/SkinDigests.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace SkinLibrary {

class SkinContentHash {
public:
    SkinContentHash() = delete;

    // SHA-256 hex of the file's bytes. Throws the read error.
    static QString hex(const QString& path);
    static QString hex(const QByteArray& bytes);

    // Both digests of the file's bytes. Throws the read error.
    static SkinDigests digests(const QString& path);
    static SkinDigests digests(const QByteArray& bytes);

    // Exactly 64 (resp. 32) UTF-8 bytes, each "0"-"9" or "a"-"f".
    static bool isValid(QStringView text);
    static bool isValidMD5(QStringView text);
};

} // namespace SkinLibrary
