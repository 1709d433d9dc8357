// The skin library's log categories: "co.quorbel.tavlen.SkinLibrary" (index passes, the ingest of
// downloaded files, the skin library controller) and "co.quorbel.tavlen.SkinThumbnails" (the
// thumbnail cache).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSkinLibrary)
Q_DECLARE_LOGGING_CATEGORY(lcSkinThumbnails)
