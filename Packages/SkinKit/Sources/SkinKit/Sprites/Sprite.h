// One named rectangle on a skin bitmap sheet, in sheet pixels with the origin at the top-left
// corner and y growing downward.
#pragma once

#include <QHashFunctions>
#include <QRectF>
#include <QString>
#include <cstdint>

namespace SkinKit {

struct Sprite {
    QString name;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    QRectF rect() const
    {
        return QRectF(double(x), double(y), double(width), double(height));
    }

    friend bool operator==(const Sprite&, const Sprite&) = default;
};

inline size_t qHash(const Sprite& sprite, size_t seed = 0) noexcept
{
    return qHashMulti(seed, sprite.name, sprite.x, sprite.y, sprite.width, sprite.height);
}

} // namespace SkinKit
