// What the file manager's preview of a skin archive shows: an HTML page and the images it refers
// to by "cid:<name>", each under that name.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QSizeF>
#include <QString>

namespace QuickLook {

struct PreviewReply {
    struct Attachment {
        QByteArray data;
        QString contentType;

        bool operator==(const Attachment&) const = default;
    };

    QString contentType;     // of the page: "text/html"
    QSizeF contentSize;      // in points
    QString title;           // plain text, not escaped
    QString stringEncoding;  // of html
    QByteArray html;
    QMap<QString, Attachment> attachments;
};

} // namespace QuickLook
