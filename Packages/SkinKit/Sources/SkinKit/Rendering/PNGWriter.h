// The skin engine's one door to the PNG format: encodes an image as PNG bytes, writes those bytes
// to a file atomically, and reads the first image of any image file back. Encoding and decoding
// are Qt's image I/O with its default settings (or, asked for speed, FastPNGEncoder); this type
// only fixes how failures surface.
// Stateless: every call makes its own buffer, writer or reader, so calls may run on any thread.
#pragma once

#include "Support/UserFacingError.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QImage;

namespace SkinKit {

class PNGWriter {
public:
    // The image could not be encoded as PNG (a null image, an encoder failure).
    class WriteError : public Support::UserFacingError {
    public:
        enum class Kind { encodingFailed };

        explicit WriteError(Kind kind = Kind::encodingFailed) : kind(kind) {}
        QString description() const override;

        Kind kind;
    };

    enum class Compression {
        // Qt's default: the smaller file, for files that are kept.
        standard,
        // For images shown once (a preview page): FastPNGEncoder, several times faster to encode
        // than Qt's writer at any level, for a somewhat larger file.
        fast,
    };

    // The PNG encoding of the image, or nothing when encoding fails (a null image included).
    static std::optional<QByteArray> data(const QImage& image,
                                          Compression compression = Compression::standard);

    // Encodes the image and writes it to `path` through a temporary file in the same folder that
    // then replaces the target, so an existing file is either replaced whole or left untouched.
    // Throws WriteError when encoding fails (nothing is written) and Support::AtomicFileError
    // with the file system's reason when the file cannot be written. Creates no folders.
    static void write(const QImage& image, const QString& path);

    // The first image of the file at `path` in any format an installed image plugin reads, or a
    // null image when the file is missing, unreadable or not an image. Qt's allocation limit
    // stays in force, so an oversized image also reads as null.
    static QImage read(const QString& path);
};

} // namespace SkinKit
