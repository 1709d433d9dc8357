#include "HeadlessApplication.h"

#include <QGuiApplication>

namespace QuickLook {

namespace {

char fallbackName[] = "tavlen";

} // namespace

HeadlessApplication::HeadlessApplication(char* programName)
    : argv_{programName ? programName : fallbackName, nullptr}
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

HeadlessApplication::~HeadlessApplication() = default;

} // namespace QuickLook
