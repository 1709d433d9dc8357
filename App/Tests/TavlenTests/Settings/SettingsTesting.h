// Shared by the Settings window's tests: a window of the test's own hosting a view, and finding
// widgets by objectName.
#pragma once

#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace SettingsTesting {

// A top-level window holding `content` in a layout without margins, shown.
class SettingsHost {
public:
    explicit SettingsHost(QWidget* content, bool show = true)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        content->setParent(window.get());
        layout->addWidget(content);
        if (show) {
            window->show();
            settle();
        }
    }
    ~SettingsHost()
    {
        window.reset();
        settle();
    }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    // Visible to the user: the widget and every parent up to the window are shown.
    bool shows(const QString& name) const
    {
        QWidget* widget = find(name);
        return widget && widget->isVisibleTo(window.get());
    }

    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            TestSupport::runPending();
        }
    }

    std::unique_ptr<QWidget> window;
};

} // namespace SettingsTesting
