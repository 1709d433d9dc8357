// The four tabs of the Settings window, in tab order, with the text each is stored under
// ("settingsSelectedTab"), its label, its symbol and the window's title on it. A stored text names a tab only when it is
// exactly one of the four raw values (case-sensitive, untrimmed).
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Tavlen {

enum class SettingsTab { library, musicAssistant, skins, updates };

namespace SettingsTabs {

// "settingsSelectedTab": the raw value of the tab the user picked last, as text.
QString defaultsKey();
// Every tab, in tab order.
QList<SettingsTab> all();
// "library", "musicAssistant", "skins", "updates".
QString rawValue(SettingsTab tab);
std::optional<SettingsTab> fromRawValue(const QString& text);
// "Library", "Music Assistant", "Skins", "Updates" (translatable).
QString label(SettingsTab tab);
// The Settings window's title on the tab: its label and what the window is, "Library — Tavlen
// Settings", since a window list shows the title alone.
QString windowTitle(SettingsTab tab);
// The title before a tab is shown: "Tavlen Settings".
QString windowTitle();
// "music.note.house", "hifispeaker.2", "paintpalette", "arrow.down.circle".
QString symbol(SettingsTab tab);

} // namespace SettingsTabs
} // namespace Tavlen
