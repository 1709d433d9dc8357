// A visualizer port that records what the player model hands it, in order.
#pragma once

#include "Ports/VisualizerPort.h"

#include <QStringList>

namespace TavlenTestSupport {

class FakeVisualizer final : public Tavlen::VisualizerPort {
public:
    // "shaded true", "scale 2", "layout".
    QStringList calls;
    bool shaded = false;
    double scale = 0;

    void setShaded(bool value) override
    {
        shaded = value;
        calls << QStringLiteral("shaded %1").arg(value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void setScale(double value) override
    {
        scale = value;
        calls << QStringLiteral("scale %1").arg(value);
    }
    void applyLayout() override { calls << QStringLiteral("layout"); }

    // Skins and launch
    QList<SkinKit::RGBColor> colors;
    void setColors(const QList<SkinKit::RGBColor>& value) override
    {
        colors = value;
        calls << QStringLiteral("colors %1").arg(value.size());
    }
    void start() override { calls << QStringLiteral("start"); }

    // What the views are given: none unless a test sets a model.
    Tavlen::VisualizerModel* model = nullptr;
    Tavlen::VisualizerModel* viewModel() override { return model; }
};

} // namespace TavlenTestSupport
