// Log category of the visualizer: "co.quorbel.tavlen.Visualizer".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVisualizer)
