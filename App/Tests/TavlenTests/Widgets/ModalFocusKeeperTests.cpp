// The keyboard stays with a modal dialog when a window it blocks is activated, as Qt's xcb
// platform activates a window the pointer presses in; a window the dialog does not block keeps
// its activation.
#include "Widgets/ModalFocusKeeper.h"

#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using TavlenTestSupport::PlayerModelFixture;

struct ModalFocusCase {
    const char* id;
    Qt::WindowModality modality;  // of the dialog; window-modal dialogs stand over `owner`
    bool activatesOwner;          // the owner is activated; else a window beside it
    bool dialogKeepsKeyboard;
};

class ModalFocusKeeperTest : public testing::TestWithParam<ModalFocusCase> {};

TEST_P(ModalFocusKeeperTest, AWindowTheDialogBlocksHandsTheKeyboardBack)
{
    const ModalFocusCase& row = GetParam();
    const Tavlen::ModalFocusKeeper keeper;
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Welcome to Tavlen"));
    owner.resize(520, 560);
    owner.show();
    QWidget beside;
    beside.resize(275, 116);
    beside.show();
    QDialog dialog(row.modality == Qt::WindowModal ? &owner : nullptr);
    dialog.setWindowModality(row.modality);
    dialog.show();
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return dialog.isActiveWindow(); }));
    QList<QWindow*> focused;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &dialog,
                     [&focused](QWindow* window) { focused << window; });

    QWidget& activated = row.activatesOwner ? owner : beside;
    activated.activateWindow();  // what a press of the pointer in it does

    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return focused.contains(activated.windowHandle()); }))
        << "the window was never activated";
    // The window system's events of the activation, and of any activation it caused, are
    // delivered: offscreen they are queued within this thread.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (row.dialogKeepsKeyboard) {
        EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return dialog.isActiveWindow(); }))
            << "the keyboard stayed with the blocked window";
    } else {
        EXPECT_TRUE(activated.isActiveWindow()) << "the dialog took the keyboard from a window it does not block";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModalFocusKeeperTest,
    testing::Values(ModalFocusCase{"windowUnderAWindowModalDialog", Qt::WindowModal, true, true},
                    ModalFocusCase{"anyWindowUnderAnApplicationModalDialog", Qt::ApplicationModal, false, true},
                    ModalFocusCase{"windowBesideAWindowModalDialog", Qt::WindowModal, false, false}),
    [](const testing::TestParamInfo<ModalFocusCase>& info) { return std::string(info.param.id); });

} // namespace
