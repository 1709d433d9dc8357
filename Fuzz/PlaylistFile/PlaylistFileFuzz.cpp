// Playlist bytes from outside: detection, decoding, both readers and resolution of every entry,
// under each of the three extensions. The first byte picks the extension.
#include "AudioCore/Import/PlaylistFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = {"/lists/a.m3u", "/lists/a.m3u8", "/lists/a.pls"};
    const QString path = QString::fromLatin1(names[data[0] % 3]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString extension = path.section(u'.', -1);

    const auto format = AudioCore::PlaylistFile::format(path, bytes);
    for (const auto& entry : AudioCore::PlaylistFile::parse(bytes, format, extension))
        (void)AudioCore::PlaylistFile::resolve(entry, path);
    const auto other = format == AudioCore::PlaylistFile::Format::m3u ? AudioCore::PlaylistFile::Format::pls
                                                                      : AudioCore::PlaylistFile::Format::m3u;
    (void)AudioCore::PlaylistFile::parse(bytes, other, extension);
    return 0;
}
