// offscreen-png-floor OUTPUT: starts an offscreen QGuiApplication, fills a 256 × 108 image (a
// main window thumbnail's size) and writes it to OUTPUT as PNG. Exit status 0 when written.
#include <QGuiApplication>
#include <QImage>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int applicationArgc = 1;
    QGuiApplication application(applicationArgc, argv);
    QImage image(256, 108, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(40, 60, 80));
    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
