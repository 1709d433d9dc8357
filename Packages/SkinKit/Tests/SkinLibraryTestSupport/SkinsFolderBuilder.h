// Builds skins folders with what a user's folder may hold: nested folders, archives under any
// case, hidden files and folders, symbolic links to files and folders, a FIFO, a name that is
// not valid UTF-8, file times to the nanosecond. Every path is relative to the root.
//
//   SkinsFolderBuilder folder(temporary.path());
//   folder.file("Classic/x.wsz").link("linked.wsz", "Classic/x.wsz").fifo("pipe.wsz");
//   folder.setTime("Classic/x.wsz", 1700000000, 123456789);
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace SkinLibraryTestSupport {

class SkinsFolderBuilder {
public:
    explicit SkinsFolderBuilder(QString root);

    const QString& root() const { return root_; }
    QString path(const QString& relative) const { return root_ + u'/' + relative; }

    // A file with the bytes (subfolders made as needed); default bytes differ per path.
    SkinsFolderBuilder& file(const QString& relative, std::optional<QByteArray> bytes = std::nullopt);
    SkinsFolderBuilder& folder(const QString& relative);
    // A symbolic link at `relative` whose target is `target` (as written).
    SkinsFolderBuilder& link(const QString& relative, const QString& target);
    SkinsFolderBuilder& fifo(const QString& relative);
    // A file whose name (inside the root) is the raw bytes.
    SkinsFolderBuilder& rawNamedFile(const QByteArray& name, const QByteArray& bytes = "raw");
    // Deletes it again (Qt cannot name it, so a temporary folder could not remove it).
    SkinsFolderBuilder& removeRawNamedFile(const QByteArray& name);
    // Sets access and modification time with utimensat, to the nanosecond.
    SkinsFolderBuilder& setTime(const QString& relative, qint64 seconds, long nanoseconds);
    SkinsFolderBuilder& remove(const QString& relative);

    // The scanner's fixture: B.wsz, a.wsz, Classic/x.wsz, Classic/Deep/y.wsz, X.WSZ, x.wsz.txt,
    // .hidden.wsz, .git/a.wsz, Museum/.partial/a.wsz, linked-file.wsz → a.wsz, LinkedFolder →
    // Classic, pipe.wsz (a FIFO) and the raw name "bad\xff.wsz".
    SkinsFolderBuilder& scannerLayout();

private:
    QString root_;
};

} // namespace SkinLibraryTestSupport
