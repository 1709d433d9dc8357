// The face of a skinned window without a skin, in the system's look: a title "No Skin Loaded"
// (with a theme icon when the theme has one), a plain-text description and a row of buttons,
// on a rounded rectangle (radius 8) in the palette's window colour framed 275 × s by h × s
// (h: the window's height in skin pixels) and centred. Its texts are not scaled. The equalizer
// window reuses it with one button.
#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace Tavlen {

class NoSkinPlaceholder : public QWidget {
    Q_OBJECT

public:
    NoSkinPlaceholder(const QString& description, int heightSkinPixels, double scale,
                      QWidget* parent = nullptr);

    // A button of the row, in the order added; `objectName` may be empty.
    QPushButton* addButton(const QString& title, const QString& objectName,
                           std::function<void()> action);

    void setDescription(const QString& description);
    QString description() const;
    QLabel* descriptionLabel() const { return description_; }
    // Resizes to 275 × s by h × s.
    void setFrame(int heightSkinPixels, double scale);
    // The playlist window's placeholder: w × s by h × s (w then holds for later frames).
    void setFrame(int widthSkinPixels, int heightSkinPixels, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* description_;
    QHBoxLayout* buttons_;
    int widthSkinPixels_ = 275;
};

} // namespace Tavlen
