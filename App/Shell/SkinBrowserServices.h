// What the shell builds the Skins window's library grid model over, besides the skin library:
// the thumbnails, how a file goes to the trash, and how the
// grid opens the index it reads.
#pragma once

#include "SkinBrowser/SkinBrowserModel.h"

#include <memory>

namespace Tavlen {

struct SkinBrowserServices {
    std::shared_ptr<SkinBrowser::SkinThumbnailProviding> thumbnails;
    SkinBrowser::SkinBrowserModel::RemoveFile removeFile = &SkinBrowser::SkinBrowserModel::systemTrash;
    // Empty: the skin library's opened index, read through SkinIndexStoreReader.
    SkinBrowser::SkinBrowserModel::IndexProvider index;
};

} // namespace Tavlen
