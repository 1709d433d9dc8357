/*
 * Checks SkinCursors::load, which takes the .cur members of a SkinArchive whose base names are on
 * its list of cursor names and decodes them as still or animated cursors. Members that fail to
 * decode are listed in unreadable. Inputs are built in memory with CursorBuilder.
 */
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Cursors/SkinCursors.h"
#include "SkinKitTestSupport/CursorBuilder.h"

#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::CursorBuilder;

namespace {

QByteArray still()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(qRgb(1, 2, 3));
    return CursorBuilder::stillCursor(image, {2, 2});
}

// A RIFF holding an anih header and a fram list of three copies of the still cursor, which the
// test below expects to cycle in 0.3 s.
QByteArray animated()
{
    const QByteArray icon = CursorBuilder::chunk("icon", still());
    return CursorBuilder::riff(CursorBuilder::anih(0, 6) + CursorBuilder::list("fram", icon + icon + icon));
}

} // namespace

TEST(SkinCursors, LoadsTheNamedCurMembers)
{
    // Random bytes and 9 MiB of zeros fail and are listed as unreadable. min.ani is ignored for
    // its extension and unknown.cur for its name, which leaves two cursors, and lookups ignore
    // case.
    const SkinCursors cursors = SkinCursors::load(SkinArchive(QHash<QString, QByteArray>{
        {"Normal.CUR", still()},
        {"eqslid.cur", animated()},
        {"close.cur", "random bytes"},
        {"volbal.cur", QByteArray(9 * 1024 * 1024, '\0')},
        {"min.ani", animated()},
        {"unknown.cur", still()},
    }));
    EXPECT_EQ(cursors.byName.keys().size(), 2);
    ASSERT_TRUE(cursors.cursor("normal"));
    EXPECT_FALSE(cursors.cursor("NORMAL")->isAnimated());
    ASSERT_TRUE(cursors.cursor("eqslid"));
    EXPECT_TRUE(cursors.cursor("EqSlid")->isAnimated());
    EXPECT_DOUBLE_EQ(cursors.cursor("EQSLID")->cycleDuration(), 0.3);
    EXPECT_FALSE(cursors.cursor("MIN"));
    EXPECT_EQ(cursors.unreadable, (QStringList{"close.cur", "volbal.cur"}));
    EXPECT_FALSE(cursors.isEmpty());
}

TEST(SkinCursors, EmptyArchivesAndNames)
{
    // An archive without cursors loads empty, with nothing unreadable. The name list holds 24
    // names, from CLOSE to WSPOSBAR.
    const SkinCursors none = SkinCursors::load(SkinArchive(QHash<QString, QByteArray>{{"main.bmp", "x"}}));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.unreadable.isEmpty());
    EXPECT_TRUE(SkinCursors::empty().isEmpty());
    EXPECT_EQ(SkinCursors::names().size(), 24);
    EXPECT_EQ(SkinCursors::names().front(), "CLOSE");
    EXPECT_EQ(SkinCursors::names().back(), "WSPOSBAR");
}
