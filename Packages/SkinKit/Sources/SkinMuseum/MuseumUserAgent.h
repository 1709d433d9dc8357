// The User-Agent text of every museum request: "Tavlen/<version> (+<product page>)".
#pragma once

#include <QString>

namespace SkinMuseum::MuseumUserAgent {

QString make(const QString& version);

} // namespace SkinMuseum::MuseumUserAgent
