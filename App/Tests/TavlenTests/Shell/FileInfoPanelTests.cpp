// The one File Info panel: created on the first show, kept (and where the user put it)
// afterwards, 320 wide with a height that follows the rows, values selectable plain text. Where it
// first opens is the shell's (ShellWindowPlacement).
#include "Shell/FileInfoPanel.h"
#include "Shell/FileInfoView.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using Tavlen::FileInfoPanel;

namespace {

AudioCore::TrackInfo fileInfoRecord(const QString& title, bool full)
{
    AudioCore::TrackInfo info;
    info.title = title;
    if (full) {
        info.artist = QStringLiteral("Artist");
        info.album = QStringLiteral("Album");
        info.format = QStringLiteral("MP3");
    }
    return info;
}

} // namespace

TEST(ShellFileInfoPanel, OnePanelKeepsItsPlaceAndFollowsTheRows)
{
    FileInfoPanel& panel = FileInfoPanel::shared();
    EXPECT_EQ(&panel, &FileInfoPanel::shared());
    panel.show(fileInfoRecord(QStringLiteral("<b>x</b>"), true));
    QWidget* window = panel.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("File Info"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->width(), 320);
    const int fullHeight = window->height();

    const QList<QLabel*> labels = panel.view()->findChildren<QLabel*>();
    QStringList values;
    for (const QLabel* label : labels) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        if (label->objectName() == QStringLiteral("fileInfo.value")) {
            values << label->text();
            EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        } else {
            EXPECT_FALSE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        }
    }
    EXPECT_TRUE(values.contains(QStringLiteral("<b>x</b>")));

    window->move(window->pos() + QPoint(25, 15));
    const QPoint moved = window->pos();
    window->close();
    panel.show(fileInfoRecord(QStringLiteral("Short"), false));
    EXPECT_EQ(panel.window(), window) << "the same panel comes back";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), moved);
    EXPECT_EQ(window->width(), 320);
    const int shortHeight = window->height();
    // A value that wraps makes the panel taller, never wider.
    panel.show(fileInfoRecord(QStringLiteral("A title long enough to wrap over several lines of the panel"), true));
    EXPECT_EQ(window->width(), 320);
    EXPECT_GT(window->height(), shortHeight);
    EXPECT_GT(window->height(), fullHeight - 1);
}
