// The content of the file information panel: one row per entry of the track's record, the label
// right-aligned in the palette's placeholder-text colour, the value selectable plain text (tags
// come from outside, so "<b>x</b>" shows literally). 12 px between the columns, 6 between the
// rows, 16 around; the panel is 320 wide and as tall as the rows need.
#pragma once

#include "AudioCore/TrackInfo.h"

#include <QWidget>

namespace Tavlen {

class FileInfoView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 320;

    explicit FileInfoView(const AudioCore::TrackInfo& info, QWidget* parent = nullptr);
};

} // namespace Tavlen
