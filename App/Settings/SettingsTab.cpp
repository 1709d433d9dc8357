/*
 * Maps each Settings tab to its stored raw text, translated label, window title and symbol name,
 * and parses stored text back to a tab. The order returned by all() is the tab order, and
 * SettingsView turns a tab into its tab index by looking it up in that list.
 */
#include "Settings/SettingsTab.h"

#include <QCoreApplication>

namespace Tavlen::SettingsTabs {

QString defaultsKey()
{
    return QStringLiteral("settingsSelectedTab");
}

QList<SettingsTab> all()
{
    // This order fixes each tab's index, so changing it moves tabs in the window.
    return {SettingsTab::library, SettingsTab::musicAssistant, SettingsTab::skins, SettingsTab::updates};
}

QString rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::library:
        return QStringLiteral("library");
    case SettingsTab::musicAssistant:
        return QStringLiteral("musicAssistant");
    case SettingsTab::skins:
        return QStringLiteral("skins");
    case SettingsTab::updates:
        return QStringLiteral("updates");
    }
    // Reached only for a value outside the four enumerators, giving an empty string.
    return {};
}

std::optional<SettingsTab> fromRawValue(const QString& text)
{
    // Exact comparison against each raw value: "Library" or " library" gives no tab, so the caller
    // falls back.
    for (SettingsTab tab : all()) {
        if (rawValue(tab) == text)
            return tab;
    }
    return std::nullopt;
}

QString label(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::library:
        // The "SettingsView" context keeps these translations together with the view's own
        // strings.
        return QCoreApplication::translate("SettingsView", "Library");
    case SettingsTab::musicAssistant:
        return QCoreApplication::translate("SettingsView", "Music Assistant");
    case SettingsTab::skins:
        return QCoreApplication::translate("SettingsView", "Skins");
    case SettingsTab::updates:
        return QCoreApplication::translate("SettingsView", "Updates");
    }
    return {};
}

QString windowTitle()
{
    return QCoreApplication::translate("SettingsView", "Tavlen Settings");
}

QString windowTitle(SettingsTab tab)
{
    // For skins, untranslated, this gives "Skins — Tavlen Settings", with an em dash between
    // spaces.
    return label(tab) + QStringLiteral(" \u2014 ") + windowTitle();
}

// These names are handed to SymbolIcon::icon for the tab icons.
QString symbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::library:
        return QStringLiteral("music.note.house");
    case SettingsTab::musicAssistant:
        return QStringLiteral("hifispeaker.2");
    case SettingsTab::skins:
        return QStringLiteral("paintpalette");
    case SettingsTab::updates:
        return QStringLiteral("arrow.down.circle");
    }
    return {};
}

} // namespace Tavlen::SettingsTabs
