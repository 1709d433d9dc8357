// The root view of the equalizer window. With a skin: EQShadeView while the equalizer is shaded,
// else EqualizerWindowView, at the window state's scale; without one: the NoSkinPlaceholder with one
// button, "Open Skin…". Sized 275 × s by 116 × s, or 14 × s while shaded, on either face. It takes
// no drops.
//
// The face is rebuilt only when skin-present or shaded changes; a new skin or scale goes to the
// existing views. The placeholder's description follows the model's placeholderText.
//
// Main thread only.
#pragma once

#include "Equalizer/EQShadeView.h"
#include "Equalizer/EqualizerWindowView.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "SkinWidgets/SkinViewEnvironment.h"

#include <QPointer>
#include <QWidget>

namespace Tavlen {

class EqualizerView : public QWidget {
    Q_OBJECT

public:
    explicit EqualizerView(SkinViewEnvironment environment, QWidget* parent = nullptr);
    // Removes the face first, while the model is still observed: a drag held at that moment ends.
    ~EqualizerView() override;

    // The face shown: exactly one of them is set.
    EqualizerWindowView* windowFace() const { return windowFace_; }
    EQShadeView* shadeFace() const { return shadeFace_; }
    NoSkinPlaceholder* placeholder() const { return placeholder_; }

private:
    void buildFace();
    void followSkin();
    void followScale();
    void resizeToFrame();
    int heightSkinPixels() const;
    QWidget* face() const;

    SkinViewEnvironment environment_;
    PlayerModel& model_;
    bool shownSkin_ = false;
    bool shownShaded_ = false;
    QPointer<EqualizerWindowView> windowFace_;
    QPointer<EQShadeView> shadeFace_;
    QPointer<NoSkinPlaceholder> placeholder_;
};

} // namespace Tavlen
