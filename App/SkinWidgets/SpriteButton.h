// A button of the skin-drawn windows: a QAbstractButton that is exactly its hit rectangle and
// paints what its style answers for its state, a sprite or nothing. Only the left button acts
// (right clicks belong to the window). Pressed is isDown(): held with the pointer inside; a release
// outside does nothing; the action is clicked(). Hover (enter, leave) is passed to the style for
// the playlist window's menus. Without a style the button is an invisible hit area.
#pragma once

#include "SkinPlacement.h"

#include <QAbstractButton>

#include <memory>
#include <optional>

namespace Tavlen {

class SpriteButton : public QAbstractButton, public SkinPlacement {
    Q_OBJECT

public:
    // How a button looks: the sprite to draw in a state, or nothing.
    class Style {
    public:
        virtual ~Style() = default;
        virtual std::optional<QString> spriteName(bool pressed, bool hovered) const = 0;
        // The button has just become pressed.
        virtual void pressStarted() {}
    };

    // `style` may be null: an invisible hit area.
    SpriteButton(const SkinKit::Skin& skin, QRectF skinRect, double scale,
                 std::unique_ptr<Style> style, QWidget* parent);
    ~SpriteButton() override;

    Style* style() const { return style_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::unique_ptr<Style> style_;
    bool hovered_ = false;
};

} // namespace Tavlen
