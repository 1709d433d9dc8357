// A render function for thumbnail-cache tests: counts its calls, can hold every call at a latch,
// throws SkinError (or another exception) or returns a null image on demand, and otherwise
// returns a 275 × 116 image of one colour. Copies of function() share the fake's state, which
// lives as long as the last copy. Arrivals at the latch wake the main thread's event loop.
#pragma once

#include "SkinLibrary/Thumbnails/SkinThumbnailCache.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <memory>

namespace SkinLibraryTestSupport {

class FakeRender {
public:
    enum class Mode { image, skinError, otherError, nullImage };

    FakeRender();

    SkinLibrary::SkinThumbnailCache::RenderFunction function() const;

    void setMode(Mode mode);
    void setColor(QColor color);
    // Every later call waits until release().
    void hold();
    void release();
    int held() const;
    int calls() const;
    QStringList paths() const;

    static QImage image(QColor color);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace SkinLibraryTestSupport
