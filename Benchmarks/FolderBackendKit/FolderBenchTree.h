// The 10,000-file music folder the folder benchmarks share: 100 artists × 10 albums × 10 FLAC
// files of 0.2 s, tagged with title, artist, album and "TRACKNUMBER" "n/10"; half of the albums
// hold a small "cover.jpg", a tenth of the others embed a picture in their files. Made once per
// process, untimed, and read once so the page cache is warm.
#pragma once

#include <QStringList>
#include <QTemporaryDir>

struct FolderIndexBenchFolder {
    QTemporaryDir root;
    QStringList files;
};

const FolderIndexBenchFolder& benchFolder();
