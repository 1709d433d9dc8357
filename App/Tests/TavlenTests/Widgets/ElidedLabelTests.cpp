// The one-line label with a name from tags: line breaks of any kind show as spaces, and the label
// asks for the room of one line.
#include "Widgets/ElidedLabel.h"

#include <gtest/gtest.h>

TEST(ElidedLabelTest, ANameWithLineBreaksShowsAndAsksForOneLine)
{
    Tavlen::ElidedLabel oneLine;
    oneLine.setText(QStringLiteral("First line second line third"));
    Tavlen::ElidedLabel broken;
    broken.setText(QString::fromUtf16(u"First line\u2028second line\nthird"));
    oneLine.resize(1000, 40);
    broken.resize(1000, 40);

    EXPECT_EQ(broken.shownText(), oneLine.text());
    EXPECT_FALSE(broken.isElided());
    EXPECT_EQ(broken.sizeHint(), oneLine.sizeHint());
}
