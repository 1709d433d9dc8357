// The word people read for the modifier on the Windows key. Qt writes it "Meta" in every shortcut
// text meant for people (QKeySequence::NativeText: the shortcuts menus show beside their items,
// shortcut editors); Linux desktops and this program's own texts call it "Super". Installed on the
// application, this translator answers Qt's one word with "Super", so every menu of every window
// reads "Super+Ctrl+W"; the portable text ("Meta+Ctrl+W", which key bindings and stored shortcuts
// use) keeps Qt's word. Every other text Qt asks about has no translation here.
//
// Main thread: installed once, right after the application object, and kept as long as it.
#pragma once

#include <QTranslator>

class QCoreApplication;

namespace Tavlen {

class SuperKeyName final : public QTranslator {
    Q_OBJECT

public:
    explicit SuperKeyName(QObject* parent = nullptr);

    // A translator owned by `application`, installed on it.
    static void install(QCoreApplication& application);

    // QTranslator
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace Tavlen
