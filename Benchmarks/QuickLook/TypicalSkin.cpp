/*
 * Builds the typical skin's zip in memory with SkinFactory and writes it to a file; the same
 * writer also backs a bench command, whose exit status is 0 when the file was written and 1
 * otherwise.
 */
#include "TypicalSkin.h"

#include "BenchCommand.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QFile>

namespace TypicalSkin {

bool write(const QString& path)
{
    using SkinKitTestSupport::SkinFactory;
    SkinFactory skin;
    // The readme text is repeated 40 times so the archive holds one larger member.
    skin.member("pledit.txt", SkinFactory::cleanPlEditText())
        .member("viscolor.txt", SkinFactory::visColorText(24))
        .member("region.txt",
                "[Normal]\r\nNumPoints=8\r\n"
                "PointList=0,1, 275,1, 275,115, 274,115, 274,116, 1,116, 1,115, 0,115\r\n")
        .member("readme.txt", QByteArray("A typical skin for the thumbnail benchmarks.\r\n")
                                  .repeated(40));
    QFile file(path);
    // True only when the file opens, write reports no error and the flush succeeds.
    return file.open(QIODevice::WriteOnly) && file.write(skin.zipBytes()) >= 0 && file.flush();
}

} // namespace TypicalSkin

namespace {

// `BenchQuickLook --write-typical-skin PATH` only writes the skin, for thumbnailer-process.sh.
const BenchCommand writeTypicalSkin("--write-typical-skin", [](const QString& path) {
    return TypicalSkin::write(path) ? 0 : 1;
});

} // namespace
