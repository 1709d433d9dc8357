/*
 * Builds the offscreen QGuiApplication from a one-word argument list that outlives it, and can end
 * the process while skipping Qt's teardown.
 */
#include "HeadlessApplication.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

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

void HeadlessApplication::exitWithoutTeardown(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit runs no atexit handlers or destructors, so these two flushes are the only ones.
    std::_Exit(status);
}

} // namespace QuickLook
