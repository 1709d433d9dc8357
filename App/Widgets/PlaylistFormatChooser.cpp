/*
 * Builds the dialog's filter texts from one table of titles and suffixes, and keeps the dialog's
 * default suffix in step with the chosen filter. The constructor selects the first row, and each
 * filterSelected maps the selected filter's text back to its row index.
 */
#include "PlaylistFormatChooser.h"

#include <QFileDialog>

#include <array>

namespace Tavlen {

namespace {

struct PlaylistFormatRow {
    const char* title;
    const char* suffix;
};

constexpr std::array<PlaylistFormatRow, PlaylistFormatChooser::formatCount> playlistFormatRows{{
    {"M3U8 playlist", "m3u8"},
    {"M3U playlist", "m3u"},
    {"PLS playlist", "pls"},
}};

} // namespace

PlaylistFormatChooser::PlaylistFormatChooser(QFileDialog* dialog) : QObject(dialog), dialog_(dialog)
{
    dialog->setNameFilters(nameFilters());
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Format:"));
    connect(dialog, &QFileDialog::filterSelected, this, &PlaylistFormatChooser::formatChanged);
    // Row 0 is M3U8, so the panel starts on the ".m3u8" suffix.
    dialog->selectNameFilter(nameFilters().first());
    apply(0);
}

QStringList PlaylistFormatChooser::nameFilters()
{
    QStringList filters;
    for (const PlaylistFormatRow& row : playlistFormatRows)
        filters << QStringLiteral("%1 (*.%2)").arg(QLatin1String(row.title), QLatin1String(row.suffix));
    return filters;
}

void PlaylistFormatChooser::formatChanged()
{
    if (dialog_)
        apply(static_cast<int>(nameFilters().indexOf(dialog_->selectedNameFilter())));
}

void PlaylistFormatChooser::apply(int index)
{
    if (index < 0 || index >= formatCount || !dialog_)
        return;
    dialog_->setDefaultSuffix(QLatin1String(playlistFormatRows[static_cast<std::size_t>(index)].suffix));
}

} // namespace Tavlen
