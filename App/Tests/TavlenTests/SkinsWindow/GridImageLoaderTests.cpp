// The grids' image loader over a plain list: late answers for rows that left or changed their
// item are dropped, and a changed key asks again.
#include "Widgets/LibraryListView.h"
#include "NetworkTestSupport/EventLoop.h"
#include "SkinsWindow/GridImageLoader.h"
#include "Support/Completion.h"
#include "TestSupport/RunTask.h"

#include <QHash>
#include <QStringListModel>

#include <gtest/gtest.h>

namespace {

struct GridImageLoaderRig {
    GridImageLoaderRig()
    {
        QStringList names;
        for (int i = 0; i < 200; ++i)
            names << QStringLiteral("item %1").arg(i);
        model.setStringList(names);
        view.resize(200, 100);
        view.setUniformItemSizes(true);
        view.setModel(&model);
        loader = std::make_unique<Tavlen::GridImageLoader>(
            view, model, Qt::DisplayRole, -1, [this](int row, Support::CancellationToken token) {
                asked << row;
                tokens.insert(row, token);
                return answer(pending[row]);
            });
        loader->setThumbnailSize(QSize(10, 10));
        view.show();
        NetworkTestSupport::spinUntil([this] { return view.visibleRange().has_value(); });
    }

    static QCoro::Task<std::optional<QImage>> answer(Support::Completion<std::optional<QImage>> completion)
    {
        std::optional<QImage> image = co_await completion.wait();
        co_return image;
    }

    static std::optional<QImage> image()
    {
        QImage made(20, 20, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::green);
        return made;
    }

    QStringListModel model;
    Tavlen::LibraryListView view;
    std::unique_ptr<Tavlen::GridImageLoader> loader;
    QList<int> asked;
    QHash<int, Support::CancellationToken> tokens;
    QHash<int, Support::Completion<std::optional<QImage>>> pending;
};

} // namespace

TEST(GridImageLoader, AppliesOnlyTheLiveRequestOfARow)
{
    GridImageLoaderRig rig;
    ASSERT_FALSE(rig.asked.isEmpty());
    EXPECT_EQ(rig.asked.first(), 0);
    rig.pending[0].resolve(GridImageLoaderRig::image());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.loader->pixmap(0) != nullptr; }));
    EXPECT_EQ(rig.loader->pixmap(0)->size(), QSize(10, 10)) << "scaled once to the thumbnail size";

    // Row 1 leaves the view while it loads: its token is cancelled and its answer dropped.
    ASSERT_TRUE(rig.asked.contains(1));
    rig.view.scrollTo(rig.model.index(150, 0), QAbstractItemView::PositionAtTop);
    rig.view.checkRowsInView();
    EXPECT_TRUE(rig.tokens.value(1).isCancelled());
    EXPECT_EQ(rig.loader->pixmap(0), nullptr) << "images go with their rows";
    rig.pending[1].resolve(GridImageLoaderRig::image());
    TestSupport::runPending();
    EXPECT_EQ(rig.loader->pixmap(1), nullptr);

    // A row whose item changes while it loads asks again and shows only the new answer.
    const int row = rig.view.visibleRange()->first;
    const int asks = int(rig.asked.count(row));
    auto first = std::move(rig.pending[row]);
    rig.pending.remove(row);
    rig.model.setData(rig.model.index(row, 0), QStringLiteral("another"));
    EXPECT_EQ(rig.asked.count(row), asks + 1);
    first.resolve(GridImageLoaderRig::image());
    TestSupport::runPending();
    EXPECT_EQ(rig.loader->pixmap(row), nullptr);
    rig.pending[row].resolve(GridImageLoaderRig::image());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.loader->pixmap(row) != nullptr; }));

    // Let every request still waiting end.
    for (auto& completion : rig.pending)
        completion.resolve(std::nullopt);
    TestSupport::runPending();
}
