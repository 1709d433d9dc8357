// The one error that leaves the skin loading code: opening an archive fails with
// unreadableArchive, parsing a skin with modernSkin or noBitmaps.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>

namespace SkinKit {

class SkinError : public Support::UserFacingError {
public:
    enum class Kind { unreadableArchive, modernSkin, noBitmaps };

    static SkinError unreadableArchive(QString reason);
    static SkinError modernSkin();
    static SkinError noBitmaps();

    QString description() const override;

    Kind kind;
    // Why the archive could not be read (the ZIP reader's text); empty for the other kinds.
    QString reason;

private:
    SkinError(Kind kind, QString reason);
};

} // namespace SkinKit
