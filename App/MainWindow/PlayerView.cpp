/*
 * Keeps one face child under the main window: the factory's skin view while a skin exists and has
 * a factory, otherwise a NoSkinPlaceholder. buildFace deletes whatever face exists before making
 * the new one, and shows it at once if the view is already visible, because Qt does not show a
 * child added to a visible parent by itself. Scale and shade changes resize the fixed frame and go
 * to the current face without a rebuild. Drag events go to LocalFileDrop, and drops go to
 * actions_.open.
 */
#include "PlayerView.h"

#include "MainWindowView.h"
#include "SkinWidgets/LocalFileDrop.h"
#include "SkinWidgets/NoSkinPlaceholder.h"

#include <cmath>

namespace Tavlen {

PlayerView::PlayerView(std::optional<SkinKit::Skin> skin, QString placeholderText, double scale,
                       bool shaded, Actions actions, QWidget* parent)
    : QWidget(parent), skin_(std::move(skin)), placeholderText_(std::move(placeholderText)),
      scale_(scale), shaded_(shaded), actions_(std::move(actions))
{
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    resizeToFrame();
    buildFace();
}

PlayerView::~PlayerView()
{
    // Helpers parented to the view (its binding to the model) go first, before QWidget's teardown
    // sends events and the model's signals could reach them with the view half destroyed.
    QList<QPointer<QObject>> helpers;
    // Helpers are gathered first and deleted through QPointer, so one whose deletion takes another
    // with it leaves a null pointer there instead of a dangling one.
    for (QObject* child : children())
        if (!child->isWidgetType())
            helpers.append(child);
    for (const QPointer<QObject>& helper : helpers)
        delete helper.data();
    delete skinFace_.data();
    delete placeholder_.data();
}

void PlayerView::buildFace()
{
    // Deleting a null QPointer's data does nothing, so the first build from the constructor needs
    // no check.
    delete skinFace_.data();
    delete placeholder_.data();
    // A skin without a makeSkinFace factory also falls through to the placeholder.
    if (skin_ && actions_.makeSkinFace) {
        skinFace_ = actions_.makeSkinFace(*skin_, scale_, this);
        // The factory receives only the scale, so the shade is set here.
        skinFace_->setShaded(shaded_);
        if (isVisible())
            skinFace_->show();
        return;
    }
    auto* placeholder = new NoSkinPlaceholder(placeholderText_, heightSkinPixels(), scale_, this);
    // Each button checks its action, since any member of Actions may be empty; the museum button
    // sets the source before it opens the "skins" window.
    placeholder->addButton(QStringLiteral("Open Skin…"), QString(), [this] {
        if (actions_.openSkin)
            actions_.openSkin();
    });
    placeholder->addButton(QStringLiteral("Browse the Skin Museum…"),
                           QStringLiteral("player.browseMuseum"), [this] {
                               if (actions_.requestMuseum)
                                   actions_.requestMuseum();
                               if (actions_.openWindow)
                                   actions_.openWindow(QStringLiteral("skins"));
                           });
    placeholder_ = placeholder;
    if (isVisible())
        placeholder->show();
}

void PlayerView::setSkin(std::optional<SkinKit::Skin> skin)
{
    const bool presenceChanged = skin.has_value() != skin_.has_value();
    skin_ = std::move(skin);
    // Example: no skin → skin rebuilds; skin → skin keeps the face and hands it the new skin. The
    // second test also rebuilds when a skin is present but no skin face exists, such as when the
    // factory is missing (the placeholder is rebuilt).
    if (presenceChanged || (skin_ && !skinFace_))
        buildFace();
    else if (skin_)
        skinFace_->setSkin(*skin_);
}

void PlayerView::setPlaceholderText(const QString& text)
{
    placeholderText_ = text;
    if (placeholder_)
        placeholder_->setDescription(text);
}

void PlayerView::setScale(double scale)
{
    scale_ = scale;
    resizeToFrame();
    if (skinFace_)
        skinFace_->setScale(scale);
    if (placeholder_)
        placeholder_->setFrame(heightSkinPixels(), scale);
}

void PlayerView::setShaded(bool shaded)
{
    shaded_ = shaded;
    resizeToFrame();
    if (skinFace_)
        skinFace_->setShaded(shaded);
    if (placeholder_)
        placeholder_->setFrame(heightSkinPixels(), scale_);
}

void PlayerView::resizeToFrame()
{
    // lround rounds halves away from zero: scale 1.5 gives 412.5 → 413 by 174, and scale 2 while
    // shaded gives 550 by 28.
    setFixedSize(int(std::lround(275 * scale_)), int(std::lround(heightSkinPixels() * scale_)));
}

void PlayerView::dragEnterEvent(QDragEnterEvent* event)
{
    LocalFileDrop::enter(*event);
}

void PlayerView::dragMoveEvent(QDragMoveEvent* event)
{
    LocalFileDrop::move(*event);
}

void PlayerView::dropEvent(QDropEvent* event)
{
    LocalFileDrop::drop(*event, actions_.open);
}

} // namespace Tavlen
