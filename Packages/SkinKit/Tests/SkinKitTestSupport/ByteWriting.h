// Little-endian integers and PNG bytes, as the fixture builders write them.
#pragma once

#include <QByteArray>
#include <QImage>

namespace SkinKitTestSupport {

void appendU16(QByteArray& out, quint16 value);
void appendU32(QByteArray& out, quint32 value);
QByteArray pngBytes(const QImage& image);

} // namespace SkinKitTestSupport
