// The strip under either grid of the Skins window: the owner's labels on the left, and on the
// right, while the skin library indexes, a small spinner with the progress text or "Indexing…".
// Children are named after the bar: "<name>.<label>", "<name>.indexing", "<name>.progress".
//
// Main thread. `library` may be null (no indexing shown).
#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace Tavlen {

class ProgressView;
class SkinLibraryModel;

class SkinsStatusBar final : public QWidget {
    Q_OBJECT

public:
    SkinsStatusBar(const QString& objectName, SkinLibraryModel* library, QWidget* parent = nullptr);

    // A plain-text label placed after the labels added before it; a secondary one in the
    // secondary text colour.
    QLabel* addLabel(const QString& name, bool secondary, const QString& text = QString());

private:
    void updateIndexing();

    QPointer<SkinLibraryModel> library_;
    QHBoxLayout* layout_;
    int labelCount_ = 0;
    ProgressView* spinner_;
    QLabel* progress_;
};

} // namespace Tavlen
