// The libzip side of SkinArchive: walks a ZIP archive's central directory and extracts the
// members that pass the limits. Internal to the skin engine; the fuzz target reads from memory
// through readBuffer, SkinArchive from a file through readFile, which opens regular files only
// (Support::openRegularFile) and hands libzip the descriptor.
#pragma once

#include "SkinKit/Archive/SkinArchive.h"

#include <QByteArrayView>

namespace SkinKit::ZipArchiveReader {

// Both throw SkinError (unreadableArchive) when libzip cannot open the archive.
QHash<QString, QByteArray> readFile(const QString& path, const SkinArchive::Limits& limits);
QHash<QString, QByteArray> readBuffer(QByteArrayView bytes, const SkinArchive::Limits& limits);

} // namespace SkinKit::ZipArchiveReader
