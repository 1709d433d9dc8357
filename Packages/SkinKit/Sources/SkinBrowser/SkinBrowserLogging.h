// The skin browser's log category: "co.quorbel.tavlen.SkinBrowser" (the library grid).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSkinBrowser)
