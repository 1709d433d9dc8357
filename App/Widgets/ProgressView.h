// An indeterminate progress indicator, regular or small, with an optional label beside it,
// centred in the space it is given.
//
// Main thread.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace Tavlen {

class ProgressView final : public QWidget {
    Q_OBJECT

public:
    enum class Size { regular, small };

    explicit ProgressView(Size size = Size::regular, QWidget* parent = nullptr);

    // The label beside the indicator, plain text; empty hides it.
    void setLabel(const QString& label);
    QString label() const;
    Size size() const { return size_; }

private:
    Size size_;
    QLabel* label_;
};

} // namespace Tavlen
