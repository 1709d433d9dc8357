// The music folders the folder benchmarks share, in two sizes of one shape: artists × 10 albums ×
// 10 FLAC files of 0.2 s, tagged with title, artist, album and "TRACKNUMBER" "n/10"; half of the
// albums hold a small "cover.jpg", a tenth of the others embed a picture in their files. 100
// artists make the 10,000-file folder, 1,000 the 100,000-file one. Each size is made at its first
// use in a process, untimed (the files written on a few threads), and read once so the page
// cache is warm.
#pragma once

#include <QStringList>
#include <QTemporaryDir>

struct FolderIndexBenchFolder {
    QTemporaryDir root;
    QStringList files;
};

// `tracks`: 10,000 or 100,000.
const FolderIndexBenchFolder& benchFolder(int tracks = 10000);
