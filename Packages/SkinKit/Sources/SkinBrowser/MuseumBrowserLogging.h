// The museum grid's log category: "co.quorbel.tavlen.SkinMuseum" (the museum client, its caches
// and the downloader never log).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMuseumBrowser)
