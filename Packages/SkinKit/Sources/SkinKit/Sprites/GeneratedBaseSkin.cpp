#include "SkinKit/Sprites/GeneratedBaseSkin.h"

#include "SkinKit/Sprites/SkinSprites.h"

#include <algorithm>

namespace SkinKit {

const QStringList& GeneratedBaseSkin::sheetNames()
{
    static const QStringList names = [] {
        const QStringList left = {QStringLiteral("BALANCE"), QStringLiteral("NUMS_EX"),
                                  QStringLiteral("EQ_EX"), QStringLiteral("GEN")};
        QStringList result;
        for (const QString& sheet : SkinSprites::sheets().keys())
            if (!left.contains(sheet))
                result.append(sheet);
        return result;
    }();
    return names;
}

QSize GeneratedBaseSkin::size(const QString& sheet)
{
    std::int64_t width = 1;
    std::int64_t height = 1;
    const auto it = SkinSprites::sheets().constFind(sheet);
    if (it != SkinSprites::sheets().cend() && !it->isEmpty()) {
        width = 0;
        height = 0;
        for (const Sprite& sprite : *it) {
            width = std::max(width, sprite.x + sprite.width);
            height = std::max(height, sprite.y + sprite.height);
        }
    }
    return QSize(int(width), int(height));
}

QImage GeneratedBaseSkin::image(const QString&)
{
    return QImage();
}

} // namespace SkinKit
