// The root view of the main window: with a skin, the skin-drawn MainWindowView (made by the
// wiring's factory, which feeds it the model's values); without one, the NoSkinPlaceholder with
// "Open Skin…" and "Browse the Skin Museum…" (objectName "player.browseMuseum": the pending skins
// source becomes the museum, then the "skins" window opens). Sized 275 × s by 116 × s, or 14 × s
// while shaded. The face is rebuilt only when the presence of a skin changes; a new skin goes to
// the existing view, so the title's scroll state survives.
//
// Both faces take dropped files (LocalFileDrop), through the open action.
#pragma once

#include "SkinWidgets/LocalFileDrop.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "SkinKit/Skin.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace Tavlen {

class MainWindowView;

class PlayerView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // Makes the skin face: a MainWindowView wired to the model, at the scale and shade.
        std::function<MainWindowView*(const SkinKit::Skin&, double scale, QWidget* parent)> makeSkinFace;
        std::function<void()> openSkin;
        // pendingSkinsSource = museum.
        std::function<void()> requestMuseum;
        std::function<void(const QString& windowId)> openWindow;
        // The model's open(urls, replace false); true when it took them.
        LocalFileDrop::Open open;
    };

    PlayerView(std::optional<SkinKit::Skin> skin, QString placeholderText, double scale,
               bool shaded, Actions actions, QWidget* parent = nullptr);
    // Removes the face first, while the actions (and whatever they call) still exist: a drag
    // held at that moment cancels through them.
    ~PlayerView() override;

    void setSkin(std::optional<SkinKit::Skin> skin);
    void setPlaceholderText(const QString& text);
    void setScale(double scale);
    void setShaded(bool shaded);

    // The face shown: exactly one of them is set.
    MainWindowView* skinFace() const { return skinFace_; }
    NoSkinPlaceholder* placeholder() const { return placeholder_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildFace();
    void resizeToFrame();
    int heightSkinPixels() const { return shaded_ ? 14 : 116; }

    std::optional<SkinKit::Skin> skin_;
    QString placeholderText_;
    double scale_;
    bool shaded_;
    Actions actions_;
    QPointer<MainWindowView> skinFace_;
    QPointer<NoSkinPlaceholder> placeholder_;
};

} // namespace Tavlen
