// A preview page saved as a folder that any browser opens: one "<name>.png" per attachment, then
// "index.html" whose src="cid:<name>" references point at those files. Nothing the page names is
// fetched or followed; only its own attachments are written.
#pragma once

#include <QByteArray>
#include <QString>

namespace QuickLook {

struct PreviewReply;

class PreviewFolder {
public:
    // Creates the folder (and missing parents) when needed; every file goes through an atomic
    // write, the page last. Throws Support::AtomicFileError with the system's reason when the
    // folder cannot be made (an existing regular file included) or a file cannot be written; the
    // files and folders this call made are removed again first.
    static void write(const PreviewReply& reply, const QString& folder);

    // The page's bytes with each src="cid:<name>" of an attachment made src="<name>.png";
    // nothing else changes.
    static QByteArray localHTML(const PreviewReply& reply);
};

} // namespace QuickLook
