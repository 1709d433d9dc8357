// The rows of the playlist window, painted by one widget over the track area (12, 23,
// W − 32, H − 64): the area filled with the skin's normal background and clipped, then each row of
// PlaylistModel::rows() 13 px high at y = position × 13 — the selected background across the
// whole row when selected; number and name on one line, elided at the end in the width the
// duration leaves, then the duration at its natural width and 3 px free at the right, both
// vertically centred, in the current or normal colour. Rows are not widgets. The font is
// PlaylistFont's for the skin's font name. Texts are drawn as plain text.
//
// Paint cost (up to 100,000 tracks, only the visible rows are built): the elided texts are kept per
// row text for the current width and font, so a repaint elides only rows it has not shown.
//
// Repaints on the model's list, selection, scroll and steps signals. Takes no pointer input (the
// list input overlay above handles it).
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include <QFont>
#include <QHash>

namespace Tavlen {

class PlaylistModel;

class PlaylistTrackListView : public SkinWidget {
    Q_OBJECT

public:
    PlaylistTrackListView(const SkinKit::Skin& skin, PlaylistModel& model, double scale, QWidget* parent);

    const QFont& font() const { return font_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void skinChanged() override;

private:
    void followSteps();
    const QString& elided(const QString& text, qreal width);

    PlaylistModel& model_;
    QFont font_;
    qreal elidedWidth_ = -1;
    QHash<QString, QString> elided_;
};

} // namespace Tavlen
