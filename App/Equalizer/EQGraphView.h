// The equalizer's response curve at EQLayout::graph (86, 17, 113 x 19): EQGraph::render of the
// ten band levels and the preamp level (EQLayout::valueForGain of each gain), drawn without
// smoothing, or nothing when the skin gives no graph (no colour strip). The image is rendered once
// per (skin, equalizer state), not per paint; the ON state plays no part. Draws only.
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include "AudioCore/EQ/EQState.h"

#include <QImage>

#include <optional>

namespace Tavlen {

class EQGraphView : public SkinWidget {
    Q_OBJECT

public:
    EQGraphView(const SkinKit::Skin& skin, const AudioCore::EQState& eq, double scale, QWidget* parent);

    // Renders and repaints only when the gains or the preamp changed.
    void setEQ(const AudioCore::EQState& eq);
    const QImage& image();

protected:
    void paintEvent(QPaintEvent* event) override;
    void skinChanged() override;

private:
    AudioCore::EQState eq_;
    std::optional<QImage> image_;
};

} // namespace Tavlen
