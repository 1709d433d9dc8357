// The Qt application every skin fuzz target needs (image plugins, fonts for the generated text
// sheet), created once, offscreen, from LLVMFuzzerInitialize.
#pragma once

#include <QGuiApplication>

namespace FuzzSupport {

inline void startOffscreenApplication(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
}

} // namespace FuzzSupport
