// Paints one row of the server list: the status dot, the display name over the host line
// (caption, secondary), and at the trailing edge the "In Use" capsule (caption 2, padded 6 px
// across and 2 px down, green at 20 %) while the row's server is in use. A testing dot turns as
// long as some row is testing, driven by the view's own timer.
//
// Main thread.
#pragma once

#include <QStyledItemDelegate>

namespace Tavlen {

class ServerRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ServerRowDelegate(QObject* parent = nullptr);

    static QString inUseText();

    // The phase of the testing dots, 0…3.
    void setPhase(int phase) { phase_ = phase; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int phase_ = 0;
};

} // namespace Tavlen
