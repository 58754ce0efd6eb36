// Writes pictures of the attitude ball for a fixed set of values as PNG files, so that two builds
// of the painter can be compared pixel by pixel: attitude_ball_render DIR
#include "pages/main/attitude_ball.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());
    const LatLng home{22.5, 113.9};
    struct Case {
        double roll, pitch, yaw, heading;
        bool position;
        int rotation;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false, 0},      {12.3, 7.7, 40, 0, true, 0},    {-33.4, -21.2, 200, 15, true, 0},
        {75, 60, 90, 90, true, 90},  {180, 0, 310, 0, false, 0},     {-140, 100, 5, 270, true, 0},
        {5.5, -88, 123, 33, true, 0}, {0.25, 89.5, 0, 0, true, 0},   {-90, 12, 45, 181, true, 90},
        {45, -45, 359, 359, true, 0},
    };
    int written = 0;
    for (const double dpr : {1.0, 2.0}) {
        for (const double size : {180.0, 150.0, 120.0}) {
            attitude::Painter painter;
            int n = 0;
            for (const Case &c : cases) {
                attitude::Inputs in{c.roll, c.pitch, c.yaw, c.heading, std::nullopt, std::nullopt};
                if (c.position) {
                    in.home = home;
                    in.aircraft = LatLng{22.5 + 0.0004 * (n % 3), 113.9 - 0.0005 * (n % 4)};
                }
                const int side = int(size * dpr);
                QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                image.fill(Qt::transparent);
                {
                    QPainter p(&image);
                    painter.paint(p, size, in, c.rotation);
                }
                const QString name = QStringLiteral("ball-%1-x%2-%3.png").arg(int(size)).arg(int(dpr)).arg(n++, 2, 10, QLatin1Char('0'));
                if (!image.save(dir.filePath(name)))
                    return 1;
                ++written;
            }
        }
    }
    std::printf("%d pictures in %s\n", written, argv[1]);
    return 0;
}
