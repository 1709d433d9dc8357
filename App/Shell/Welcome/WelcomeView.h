// The content of the welcome window: three sections (Skins, Music Folder, Music Assistant
// (optional)), a note, and "Continue", the default button. Every fact it shows and every change
// it makes goes through the player model, its welcome models (skin library, music-folder
// settings, library fallback, server selection), the window registry and the defaults; it keeps
// one fact of its own, whether a verified Music Assistant server is stored, re-read on showing
// and whenever "MusicAssistantServers" changes. It redraws on the models' change signals.
//
// Texts from outside (folder paths, index and error texts, the selection status) are plain text.
// Controls carry objectNames (and accessible names) "welcome.<area>.<item>".
//
// Main thread.
#pragma once

#include "WelcomeModels.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace Support {
class Defaults;
}

namespace Tavlen {

class PlayerModel;
class WindowRegistry;

class WelcomeView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 520;

    WelcomeView(bool openMuseumOnAppear, std::function<void()> onContinue, PlayerModel& player,
                WelcomeModels models, WindowRegistry& registry, Support::Defaults& defaults,
                QWidget* parent = nullptr);
    ~WelcomeView() override;

    bool hasVerifiedServer() const { return hasVerifiedServer_; }
    QPushButton* continueButton() const { return continue_; }
    // Re-reads every value shown.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPushButton* button(const QString& title, const QString& id);
    void browseMuseum();
    void chooseMusic();
    QCoro::Task<void> chooseMusicTask();
    void setUpMusicAssistant();
    void readVerifiedServer();

    bool openMuseumOnAppear_;
    bool museumOpened_ = false;
    std::function<void()> onContinue_;
    PlayerModel& player_;
    WelcomeModels models_;
    WindowRegistry& registry_;
    Support::Defaults& defaults_;
    bool hasVerifiedServer_ = false;

    QLabel* skinsFolder_ = nullptr;
    QLabel* skinsCounts_ = nullptr;
    QLabel* skinsError_ = nullptr;
    QLabel* musicFolder_ = nullptr;
    QLabel* musicStatus_ = nullptr;
    QPushButton* openLibrary_ = nullptr;
    QLabel* musicAssistantStatus_ = nullptr;
    QPushButton* continue_ = nullptr;
};

} // namespace Tavlen
