// The format choice of the playlist save panel: the dialog's filter box, labelled "Format:",
// offers "M3U8 playlist (*.m3u8)", "M3U playlist (*.m3u)" and "PLS playlist (*.pls)", in that
// order, and the chosen row sets the default suffix added to a name typed without one. It starts
// on M3U8. The file's format itself follows from the final name alone (PlaylistFile::formatForSaving).
// A child of its dialog; main thread.
#pragma once

#include <QObject>
#include <QPointer>

class QFileDialog;

namespace Tavlen {

class PlaylistFormatChooser final : public QObject {
    Q_OBJECT

public:
    static constexpr int formatCount = 3;

    explicit PlaylistFormatChooser(QFileDialog* dialog);

    // The filter box's texts, in row order.
    static QStringList nameFilters();
    // The dialog's selected filter.
    void formatChanged();
    // Sets the default suffix of row `index`; an index outside 0…2 does nothing.
    void apply(int index);

private:
    QPointer<QFileDialog> dialog_;
};

} // namespace Tavlen
