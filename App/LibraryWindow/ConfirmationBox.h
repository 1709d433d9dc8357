// The library window's question before a destructive step (deleting a playlist, removing many
// of its tracks): a window-modal warning box, deleted once closed, whose window title and text
// are the question, with an optional informative text, the destructive button and "Cancel"
// (also Esc). At most one is open per owner; the user's answer is told once, and a box the owner
// closes (close()) tells nothing.
//
// Main thread. A member of its owner, which receives the answer.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

namespace Tavlen {

class ConfirmationBox {
public:
    struct Texts {
        QString objectName;
        QString question;
        QString informative;        // empty: none
        QString confirm;            // the destructive button's title
        QString confirmObjectName;
        QString cancelObjectName;
    };
    // Whether the user chose the destructive button.
    using Answer = std::function<void(bool confirmed)>;

    ConfirmationBox() = default;
    ConfirmationBox(const ConfirmationBox&) = delete;
    ConfirmationBox& operator=(const ConfirmationBox&) = delete;

    // Opens the box over `parent`; `answer` runs in `receiver`'s context when the user closes it.
    void open(QWidget& parent, const Texts& texts, QObject& receiver, Answer answer);
    // Closes the open box without an answer.
    void close();
    // The open box; null when none.
    QMessageBox* box() const { return box_; }

private:
    QPointer<QMessageBox> box_;
    QPointer<QObject> receiver_;
};

} // namespace Tavlen
