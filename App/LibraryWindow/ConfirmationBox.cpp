/*
 * open() builds a modal warning box, remembers it in box_, and answers through a finished handler.
 * That handler answers only while box_ still names its box, so both close() and a later open()
 * silence an earlier box.
 */
#include "ConfirmationBox.h"

#include "Widgets/DialogFit.h"

#include <QPushButton>

namespace Tavlen {

void ConfirmationBox::open(QWidget& parent, const Texts& texts, QObject& receiver, Answer answer)
{
    auto* box = new QMessageBox(&parent);
    box->setObjectName(texts.objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(texts.question);
    box->setTextFormat(Qt::PlainText);
    box->setText(texts.question);
    if (!texts.informative.isEmpty())
        box->setInformativeText(texts.informative);
    auto* confirm = box->addButton(texts.confirm, QMessageBox::DestructiveRole);
    confirm->setObjectName(texts.confirmObjectName);
    auto* cancel = box->addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(texts.cancelObjectName);
    box->setEscapeButton(cancel);
    DialogFit::fitTitle(*box);
    box_ = box;
    receiver_ = &receiver;
    // The handler runs in receiver's context and dies with it. A box replaced in box_ by a newer
    // open() returns without answering.
    QObject::connect(box, &QDialog::finished, &receiver, [this, box, confirm, answer = std::move(answer)] {
        if (box_ != box)
            return;
        // box_ is cleared before the answer runs, so the answer can open a new box.
        box_ = nullptr;
        answer(box->clickedButton() == confirm);
    });
    box->open();
}

void ConfirmationBox::close()
{
    QMessageBox* box = box_;
    box_ = nullptr;
    if (!box)
        return;
    // Disconnecting before reject() keeps reject's finished signal from reaching the handler.
    if (receiver_)
        QObject::disconnect(box, nullptr, receiver_, nullptr);
    box->reject();
}

} // namespace Tavlen
