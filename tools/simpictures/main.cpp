// simpictures <folder>: writes the pictures the simulated camera alternates,
// 1920 x 1080 grey bitmaps of an open two-cavity mould, the second with a
// part left in a cavity, into <folder>/cammer15 and <folder>/cammer25.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

QImage mouldPicture(int camera, int picture)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(70, 70, 70));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The mould plate with its guide pillars.
    p.setPen(QPen(QColor(30, 30, 30), 6));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(260, 140, 1400, 800);
    p.setBrush(QColor(110, 110, 110));
    for (const QPoint &pillar : {QPoint(340, 220), QPoint(1580, 220), QPoint(340, 860), QPoint(1580, 860)})
        p.drawEllipse(pillar, 45, 45);
    // Two cavities.
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(460, 330, 420, 420, 40, 40);
    p.drawRoundedRect(1040, 330, 420, 420, 40, 40);
    if (picture == 1) {
        // A part left in the second cavity.
        p.setPen(QPen(QColor(20, 20, 20), 4));
        p.setBrush(QColor(235, 235, 235));
        p.drawEllipse(QPoint(1250, 540), 150, 150);
    }
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Sans"), 34));
    p.drawText(QRect(0, 960, 1920, 100), Qt::AlignCenter,
               QStringLiteral("simulated camera %1 - picture %2").arg(camera).arg(picture == 0 ? "A" : "B"));
    p.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: simpictures <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int camera = 1; camera <= 2; ++camera) {
        const QString folder = root + QStringLiteral("/cammer%1").arg(camera * 10 + 5);
        if (!QDir().mkpath(folder))
            return 1;
        for (int picture = 0; picture < 2; ++picture) {
            const QString path = folder + QStringLiteral("/template%1.bmp").arg(picture);
            if (!mouldPicture(camera, picture).save(path, "BMP")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
