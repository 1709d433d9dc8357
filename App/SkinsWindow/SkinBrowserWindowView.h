// The Skins window's root view, which the shell's QMainWindow holds: one of two sources at a
// time, the library body or the museum mode view, in a stack; the museum view (and so the museum
// model) is built on the first use of the museum source. It sets its host's title to "Skins",
// cannot shrink below 640 × 400 and carries each source's toolbar in that source's layout, each
// with a picker of its own bound to the one source.
//
// Source: kept in Defaults under "skins.source" (raw value; absent, another type or unknown →
// library), written on every change. Pending source: read on each non-spontaneous show of the
// root; a change of the player model's pendingSkinsSource to a source is applied while the root
// is visible; either way it is then cleared. Trash alert: while the library model's trashError
// holds a message, one window-modal box "Move to Trash" shows it as plain text with "OK" (reject
// role); any dismissal clears trashError, a new message replaces the text, a cleared error closes
// the box.
//
// Main thread. The player model and its skin models outlive the view.
#pragma once

#include "PlayerModel/SkinsSource.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <QMessageBox>
class QStackedWidget;

namespace SkinBrowser {
class SkinBrowserModel;
}

namespace Tavlen {

class MuseumModeView;
class PlayerModel;
class SkinLibraryBody;
class SkinsSourcePicker;

class SkinBrowserWindowView final : public QWidget {
    Q_OBJECT

public:
    struct Environment {
        std::function<void()> openSettings;
    };

    static QString sourceKey() { return QStringLiteral("skins.source"); }

    SkinBrowserWindowView(PlayerModel& player, Environment environment, QWidget* parent = nullptr);

    SkinsSource source() const { return source_; }
    // What a picker does: shows the source and stores it.
    void setSource(SkinsSource source);

    SkinLibraryBody& libraryBody() const { return *library_; }
    // Null until the museum source was first used.
    MuseumModeView* museumView() const { return museum_; }
    QWidget* currentBody() const;
    QMessageBox* trashAlert() const { return alert_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Tab in reading order over the source shown: toolbar, grid, status bar.
    bool focusNextPrevChild(bool next) override;

private:
    void applyPending();
    void followTrashError();
    MuseumModeView& museum();

    PlayerModel& player_;
    Environment environment_;
    SkinBrowser::SkinBrowserModel& browser_;
    SkinsSource source_ = SkinsSource::library;
    QStackedWidget* stack_;
    SkinsSourcePicker* libraryPicker_;
    SkinsSourcePicker* museumPicker_ = nullptr;
    SkinLibraryBody* library_;
    MuseumModeView* museum_ = nullptr;
    QPointer<QMessageBox> alert_;
};

} // namespace Tavlen
