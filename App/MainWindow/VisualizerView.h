// Shows the visualizer model's image in a skin rectangle (MainWindowLayout::visualizer in the
// main window, MainShadeLayout::visualizerFrame in the shade strip) at pointScale bitmap pixels
// per skin pixel, repainting on imageChanged. A left click released inside sets the next mode.
#pragma once

#include "SkinWidgets/SkinWidget.h"
#include "Visualizer/VisualizerModel.h"

#include <QPointer>

namespace Tavlen {

class VisualizerView : public SkinWidget {
    Q_OBJECT

public:
    VisualizerView(const SkinKit::Skin& skin, VisualizerModel* model, QRectF skinRect,
                   double scale, QWidget* parent);

    // Paints since creation, for the benchmark.
    qint64 paintCount() const { return paintCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<VisualizerModel> model_;
    bool pressed_ = false;
    qint64 paintCount_ = 0;
};

} // namespace Tavlen
