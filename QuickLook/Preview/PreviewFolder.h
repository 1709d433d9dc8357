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

    // Where the page of the skin at `input` is kept for a browser: "Previews/<key>" below the
    // application's caches folder, the key being the first 16 hex digits of the SHA-256 of the
    // input's absolute path. Each skin keeps its own folder, so a page a browser still shows is
    // never replaced by another skin's; previewing the same skin again replaces its page.
    static QString cacheFolderFor(const QString& input);
};

} // namespace QuickLook
