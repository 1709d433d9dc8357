// A failure to read a wire record from an MAJSON value, shared by every reader of the
// Music Assistant wire: its kind, the key that was missing and the path from the root of the
// value read to the failure. The protocol client's short detail text is description().
#pragma once

#include "Support/UserFacingError.h"

#include <QStringList>

namespace MusicAssistantKit {

class MADecodePath;

class MADecodeError : public Support::UserFacingError {
public:
    enum class Kind {
        missingKey,   // a required key is absent; path is that of the object lacking it
        missingValue, // a required key holds null
        typeMismatch, // a value of another JSON type, also a non-object or non-array where one is due
        invalidData,  // a number an integer field cannot hold
    };

    MADecodeError(Kind kind, QStringList path, QString key = {});

    static MADecodeError missingKey(QStringView key, const MADecodePath& objectPath);
    static MADecodeError at(Kind kind, const MADecodePath& path);

    Kind kind() const { return kind_; }
    const QString& key() const { return key_; }
    const QStringList& path() const { return path_; }

    // "missing key server_id at ", "type mismatch at player.volume", "missing value at name",
    // "corrupt data at items".
    QString description() const override;

private:
    Kind kind_;
    QStringList path_;
    QString key_;
};

} // namespace MusicAssistantKit
