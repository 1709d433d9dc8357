// The importer's log category, "co.quorbel.tavlen.LocalTrackLoader", shared by its sources.
#pragma once

#include <QLoggingCategory>

namespace AudioCore {
Q_DECLARE_LOGGING_CATEGORY(lcLocalTrackLoader)
}
