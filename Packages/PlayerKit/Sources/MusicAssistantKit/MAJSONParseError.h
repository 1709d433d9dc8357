// The failure of MAJSON::parse: the JSON reader's own error and where in the caller's text it
// stopped (UTF-16 units for text, bytes for UTF-8 input).
#pragma once

#include "Support/UserFacingError.h"

#include <QJsonParseError>

namespace MusicAssistantKit {

class MAJSONParseError : public Support::UserFacingError {
public:
    using Kind = QJsonParseError::ParseError;

    MAJSONParseError(Kind kind, qsizetype offset) : kind_(kind), offset_(offset) {}

    Kind kind() const { return kind_; }
    qsizetype offset() const { return offset_; }

    // The JSON reader's sentence, for example "garbage at the end of the document".
    QString description() const override;

private:
    Kind kind_;
    qsizetype offset_;
};

} // namespace MusicAssistantKit
