// The platform plugin choice before the application object exists, as a table.
#include "Shell/TavlenApp.h"

#include <gtest/gtest.h>

using Tavlen::PlatformChoice;

namespace {

// One row per case: `id` labels the failure trace, `environment` and `arguments` are the inputs to
// chooseQtPlatform, `platform` is the plugin it should force (nullopt means it forces none) and
// `warns` is whether a warning is expected.
struct PlatformChoiceCase {
    const char* id;
    QHash<QString, QString> environment;
    QStringList arguments;
    std::optional<QString> platform;
    bool warns;
};

} // namespace

// As the rows show, a Wayland session (WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland) with DISPLAY
// set gets "xcb". A QT_QPA_PLATFORM value or a -platform argument, in either spelling, gets
// nothing. Wayland without DISPLAY gets nothing but a warning.
TEST(ShellPlatformChoice, WaylandWithXWaylandAsksForXcbAndAnythingTheUserChoseStands)
{
    const QString x = QStringLiteral(":0");
    const QString wl = QStringLiteral("wayland-0");
    const PlatformChoiceCase cases[] = {
        {"wayland display and DISPLAY", {{"WAYLAND_DISPLAY", wl}, {"DISPLAY", x}}, {"tavlen"}, "xcb", false},
        {"session type wayland and DISPLAY", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", x}}, {"tavlen"}, "xcb", false},
        {"user's QT_QPA_PLATFORM", {{"WAYLAND_DISPLAY", wl}, {"DISPLAY", x}, {"QT_QPA_PLATFORM", "wayland"}},
         {"tavlen"}, std::nullopt, false},
        {"-platform argument", {{"WAYLAND_DISPLAY", wl}, {"DISPLAY", x}}, {"tavlen", "-platform", "wayland"},
         std::nullopt, false},
        {"-platform= argument", {{"WAYLAND_DISPLAY", wl}, {"DISPLAY", x}}, {"tavlen", "-platform=offscreen"},
         std::nullopt, false},
        {"wayland without DISPLAY", {{"WAYLAND_DISPLAY", wl}}, {"tavlen"}, std::nullopt, true},
        {"x11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", x}}, {"tavlen"}, std::nullopt, false},
        {"nothing set", {}, {"tavlen"}, std::nullopt, false},
        {"a file named -platform after the program is still an option", {{"WAYLAND_DISPLAY", wl}, {"DISPLAY", x}},
         {"-platform"}, "xcb", false},
    };
    // The platform is compared as a whole optional, so getting a value where nullopt is expected
    // fails. The warning is checked only for presence, never for its text.
    for (const PlatformChoiceCase& c : cases) {
        SCOPED_TRACE(c.id);
        const PlatformChoice choice = Tavlen::chooseQtPlatform(c.environment, c.arguments);
        EXPECT_EQ(choice.platform, c.platform);
        EXPECT_EQ(choice.warning.has_value(), c.warns);
    }
}
