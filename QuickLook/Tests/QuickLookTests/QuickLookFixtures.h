// Skin files the QuickLook tests share (a complete skin, skins with one telling trait, the
// archives the engine refuses) and what they check outputs with.
#pragma once

#include "SkinKitTestSupport/SkinFactory.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace QuickLookFixtures {

// A complete skin with a readme.
SkinKitTestSupport::SkinFactory completeSkin();
// A main window of one-pixel black and white columns: any smooth reduction gives greys.
SkinKitTestSupport::SkinFactory stripedSkin();
// A region whose normal section cuts the main window's shape.
SkinKitTestSupport::SkinFactory regionCutSkin();
// An archive with skin.xml: a modern skin.
QByteArray modernSkinZip();
// A ZIP archive without any classic bitmap.
QByteArray bitmaplessZip();
// A readme holding markup that a page must never run or load.
QByteArray hostileReadme();

// The idle main window as the renderer draws it, unclipped, at `scale`.
QImage idleRender(const SkinKitTestSupport::SkinFactory& skin, int scale);
// The names in a folder, hidden ones included, sorted.
QStringList listing(const QString& folder);
// Pixels with red = green = blue strictly between black and white.
int greyPixelCount(const QImage& image);

} // namespace QuickLookFixtures
