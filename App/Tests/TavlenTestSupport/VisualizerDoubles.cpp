// The support library's headers are self-contained; this unit gives the library a source and
// moc's output for the Q_OBJECT doubles a home.
#include "TavlenTestSupport/ManualFrameTicker.h"
#include "TavlenTestSupport/ScriptedVisualizerSource.h"
