// The four tabs of the Settings window, in tab order, with the text each is stored under
// ("settingsSelectedTab"), its label and its symbol. A stored text names a tab only when it is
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
// "music.note.house", "hifispeaker.2", "paintpalette", "arrow.down.circle".
QString symbol(SettingsTab tab);

} // namespace SettingsTabs
} // namespace Tavlen
