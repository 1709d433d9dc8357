/*
 * The default removal keeps nothing per hash and finishes at once.
 */
#include "SkinBrowser/SkinThumbnailProviding.h"

namespace SkinBrowser {

QCoro::Task<void> SkinThumbnailProviding::remove(QString)
{
    co_return;
}

} // namespace SkinBrowser
