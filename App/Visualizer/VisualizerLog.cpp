/*
 * Defines the lcVisualizer category that the header declares.
 */
#include "Visualizer/VisualizerLog.h"

#include "Support/Logging.h"

TAVLEN_LOGGING_CATEGORY(lcVisualizer, "Visualizer")
