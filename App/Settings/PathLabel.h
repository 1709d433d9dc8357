// A file-system path on one line: elided in the middle to the width it is given, the whole path
// as its tooltip, and the whole path on the clipboard when the user copies (Ctrl+C, or "Copy" in
// its context menu), whatever part of it shows.
//
// Main thread.
#pragma once

#include <QLabel>

namespace Tavlen {

class PathLabel final : public QLabel {
    Q_OBJECT

public:
    explicit PathLabel(QWidget* parent = nullptr);

    // The whole text (a path, or a placeholder such as "No folder chosen").
    void setPath(const QString& path);
    const QString& path() const { return path_; }
    // Puts the whole path on the clipboard.
    void copy() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void elide();

    QString path_;
};

} // namespace Tavlen
