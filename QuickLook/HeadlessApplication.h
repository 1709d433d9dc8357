// The application object of a program that draws but never shows a window. Skin parsing may
// draw text (a generated text sheet), and a QFont needs a QGuiApplication; file managers may run
// these programs in a sandbox without a display. So the offscreen platform is forced whatever the
// environment says, and Qt sees only the program's name: its own options ("-platform",
// "-reverse", …) can never swallow a word of the command line. Parse the command line first.
#pragma once

#include <memory>

class QGuiApplication;

namespace QuickLook {

class HeadlessApplication {
public:
    // `programName` is argv[0] (may be null); it must outlive this object.
    explicit HeadlessApplication(char* programName);
    ~HeadlessApplication();

    HeadlessApplication(const HeadlessApplication&) = delete;
    HeadlessApplication& operator=(const HeadlessApplication&) = delete;

    // Ends the process with `status` at once, without tearing the application down: Qt's offscreen
    // platform frees its font database on the way out, and for a program that drew no text that
    // first loads the whole fontconfig set-up, which costs more than a thumbnail. Standard output
    // and error are flushed; files the program wrote must already be closed.
    [[noreturn]] static void exitWithoutTeardown(int status);

private:
    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<QGuiApplication> application_;
};

} // namespace QuickLook
