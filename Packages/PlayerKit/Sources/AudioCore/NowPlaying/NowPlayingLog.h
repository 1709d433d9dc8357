// The log category of the Now Playing bridge and its desktop adapter: "co.quorbel.tavlen.NowPlaying".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcNowPlaying)
