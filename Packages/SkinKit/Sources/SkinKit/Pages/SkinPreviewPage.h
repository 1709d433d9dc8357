// One skin file as a small self-contained HTML page for the file manager's preview: the file's
// name, the idle main window rendered at four times its size (attached as the PNG "main" and
// referred to as "cid:main"), the skin's warnings and its readme. When the skin cannot be opened
// the page says why instead. Built entirely in memory; the page loads nothing from outside and
// every text taken from the archive is escaped.
#pragma once

#include "SkinKit/Archive/SkinArchive.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace SkinKit {

class SkinPreviewPage {
public:
    QString title;                        // the file's name without its last extension
    QString html;                         // the complete page
    QMap<QString, QByteArray> attachments;  // {"main": PNG bytes}, or empty on the failure page

    // Never throws and never ends the process: every failure gives the failure page.
    static SkinPreviewPage make(const QString& path, const SkinArchive::Limits& limits) noexcept;
};

} // namespace SkinKit
