#include "DialogFit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace Tavlen::DialogFit {

namespace {

// Room for rounding between font metrics and the text layout.
constexpr int slack = 4;

// The fewest average characters of the bold title a title is cut to, whatever width the screen
// reports (a screen may report none).
constexpr int readableTitleCharacters = 20;

// The widest Qt 6.4 makes a message box on a screen `screenWidth` wide: the screen, less 480 px
// on a screen wider than 1024 px, and never wider than 1000 px.
int widestMessageBox(int screenWidth)
{
    return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
}

// The widest `dialog` may be on a screen `screenWidth` wide: a message box as Qt makes it at most,
// another dialog the screen's available width.
int widestBox(const QDialog& dialog, int screenWidth)
{
    return qobject_cast<const QMessageBox*>(&dialog) ? widestMessageBox(screenWidth) : screenWidth;
}

// Widens its dialog to its title each time the dialog shows, before the dialog sizes itself.
class TitleFit final : public QObject {
public:
    TitleFit(QDialog& dialog, ScreenWidth screenWidth)
        : QObject(&dialog), dialog_(dialog), screenWidth_(std::move(screenWidth))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        // The title as its owner set it: the one shown, unless it is the cut form written here.
        if (dialog_.windowTitle() != shownTitle_)
            ownTitle_ = dialog_.windowTitle();
        // A title too wide for the widest box the screen allows (a long name it quotes) is cut in
        // its middle, so that its start and its end show; cut from the owner's title each time,
        // never below a readable width.
        QFont bold = dialog_.font();
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold);
        const int readable = titleBarRoom + readableTitleCharacters * boldMetrics.averageCharWidth();
        const int widest = std::max(widestBox(dialog_, screenWidth_(dialog_)), readable);
        shownTitle_ = titleWidth(ownTitle_, dialog_.font()) > widest
            ? boldMetrics.elidedText(ownTitle_, Qt::ElideMiddle, widest - titleBarRoom)
            : ownTitle_;
        if (dialog_.windowTitle() != shownTitle_)
            dialog_.setWindowTitle(shownTitle_);
        const int wanted = std::min(titleWidth(shownTitle_, dialog_.font()), widest);
        // A message box sets its own fixed size from its layout's minimum as it shows; its button
        // row spans every column, so a row that wide makes the box that wide.
        if (auto* box = qobject_cast<QMessageBox*>(&dialog_)) {
            auto* buttons = box->findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"));
            if (!buttons)
                return;
            const QMargins margins = box->layout() ? box->layout()->contentsMargins() : QMargins();
            buttons->setMinimumWidth(std::max(0, wanted - margins.left() - margins.right()));
            return;
        }
        if (wanted <= dialog_.minimumWidth())
            return;
        if (dialog_.minimumWidth() == dialog_.maximumWidth())
            dialog_.setFixedWidth(wanted);
        else
            dialog_.setMinimumWidth(wanted);
    }

    QDialog& dialog_;
    const ScreenWidth screenWidth_;
    QString ownTitle_;
    QString shownTitle_;
};

} // namespace

int availableWidth(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    return screen ? screen->availableGeometry().width() : 1024;
}

int titleWidth(const QString& title, const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + titleBarRoom;
}

void fitTitle(QDialog& dialog, ScreenWidth screenWidth)
{
    dialog.installEventFilter(new TitleFit(dialog, std::move(screenWidth)));
}

int widestLine(const QWidget& box)
{
    int room = 2 * slack;
    if (const QLayout* layout = box.layout()) {
        const QMargins margins = layout->contentsMargins();
        room += margins.left() + margins.right() + 2 * std::max(0, layout->spacing());
    }
    if (const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        room += icon->sizeHint().width();
    return std::max(0, widestMessageBox(availableWidth(box)) - room);
}

QString pathWithin(const QString& before, const QString& path, const QString& after, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    const int room = width - metrics.horizontalAdvance(before + after) - slack;
    if (metrics.horizontalAdvance(path) <= room)
        return path;
    return metrics.elidedText(path, Qt::ElideMiddle, std::max(0, room));
}

void keepOnOneLine(QMessageBox& box, const QString& line)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    const int wanted = QFontMetrics(label->font()).horizontalAdvance(line) + slack;
    label->setMinimumWidth(std::max(label->minimumWidth(), wanted));
}

} // namespace Tavlen::DialogFit
