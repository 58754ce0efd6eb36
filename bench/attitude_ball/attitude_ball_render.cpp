// Pictures of the attitude ball for a fixed set of values, to compare two builds of the painter
// pixel by pixel:
//   attitude_ball_render DIR             writes the pictures as PNG files into DIR
//   attitude_ball_render --compare A B   compares two such folders, premultiplied ARGB levels 0..255
#include "pages/main/attitude/attitude_ball.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Angles are in degrees. With position false both coordinates stay empty, which gives a ball
// painted without home and aircraft; rotation reaches paint() as it stands.
struct Case {
    double roll, pitch, yaw, heading;
    bool position;
    int rotation;
};

// A row's index is its picture number, and compare() takes the roll from the same row to find the
// diamonds. Both folders and the comparing build therefore need the same table in the same order.
const Case kCases[] = {
    {0, 0, 0, 0, false, 0},       {12.3, 7.7, 40, 0, true, 0}, {-33.4, -21.2, 200, 15, true, 0},
    {75, 60, 90, 90, true, 90},   {180, 0, 310, 0, false, 0},  {-140, 100, 5, 270, true, 0},
    {5.5, -88, 123, 33, true, 0}, {0.25, 89.5, 0, 0, true, 0}, {-90, 12, 45, 181, true, 90},
    {45, -45, 359, 359, true, 0},
};

// Logical sizes: times the ratio they give the side in pixels, so 180 at 2 is 360. Three sizes,
// two ratios and ten cases make 60 pictures.
const double kSizes[] = {180, 150, 120};
const double kRatios[] = {1, 2};

QString pictureName(double size, double dpr, int n) {
    return QStringLiteral("ball-%1-x%2-%3.png").arg(int(size)).arg(int(dpr)).arg(n, 2, 10, QLatin1Char('0'));
}

int render(const QDir &dir) {
    QDir().mkpath(dir.path());
    const LatLng home{22.5, 113.9};
    int written = 0;
    for (const double dpr : kRatios) {
        for (const double size : kSizes) {
            // One painter serves all cases of a size and ratio, so the pictures after the first
            // show what it draws with the layers it kept.
            attitude::Painter painter;
            int n = 0;
            for (const Case &c : kCases) {
                attitude::Inputs in{c.roll, c.pitch, c.yaw, c.heading, std::nullopt, std::nullopt};
                if (c.position) {
                    in.home = home;
                    // n is still this case's index here, as it advances only in the save below.
                    // Case 1 gets 22.5004, 113.8995; the two periods, 3 and 4, keep every
                    // positioned case off home itself.
                    in.aircraft = LatLng{22.5 + 0.0004 * (n % 3), 113.9 - 0.0005 * (n % 4)};
                }
                const int side = int(size * dpr);
                QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                // A new QImage holds uninitialised pixels, which would show up as differences
                // between runs.
                image.fill(Qt::transparent);
                {
                    QPainter p(&image);
                    painter.paint(p, size, in, c.rotation);
                }
                if (!image.save(dir.filePath(pictureName(size, dpr, n++))))
                    return 1;
                ++written;
            }
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(dir.path()));
    return 0;
}

// Per picture: the largest difference of any channel, the share of pixels differing by more than
// 8 and by more than 32 levels, and the largest difference away from the two reference diamonds
// (7 px around their centres).
int compare(const QDir &a, const QDir &b) {
    int worst = 0, worstAway = 0;
    double worstShare8 = 0, worstShare32 = 0;
    for (const double dpr : kRatios) {
        for (const double size : kSizes) {
            for (int n = 0; n < int(std::size(kCases)); ++n) {
                const QString name = pictureName(size, dpr, n);
                const QImage x = QImage(a.filePath(name)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                const QImage y = QImage(b.filePath(name)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                // A file that can't be loaded gives a null image, and the first such pair ends the
                // whole comparison.
                if (x.isNull() || y.isNull() || x.size() != y.size()) {
                    std::fprintf(stderr, "%s: missing or of another size\n", qPrintable(name));
                    return 1;
                }
                // Centre and reach are in device pixels. For size 180 at ratio 2 and roll 0, c is
                // 180 and reach 72, so the diamonds are taken to lie at x 108 and 252, each with a
                // radius of 14.
                const double theta = -kCases[n].roll * M_PI / 180, c = size * dpr / 2, reach = 0.2 * size * dpr;
                int most = 0, away = 0, over8 = 0, over32 = 0;
                for (int j = 0; j < x.height(); ++j) {
                    const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(j));
                    const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(j));
                    for (int i = 0; i < x.width(); ++i) {
                        const int d =
                            std::max({std::abs(qAlpha(p[i]) - qAlpha(q[i])), std::abs(qRed(p[i]) - qRed(q[i])),
                                      std::abs(qGreen(p[i]) - qGreen(q[i])), std::abs(qBlue(p[i]) - qBlue(q[i]))});
                        most = std::max(most, d);
                        over8 += d > 8;
                        over32 += d > 32;
                        bool nearDiamond = false;
                        // s picks the two opposite ends of the line through the middle; the added
                        // half moves from a pixel's corner to its centre.
                        for (const double s : {-1.0, 1.0})
                            nearDiamond |= std::hypot(i + 0.5 - c - s * reach * std::cos(theta),
                                                      j + 0.5 - c - s * reach * std::sin(theta)) < 7 * dpr;
                        if (!nearDiamond)
                            away = std::max(away, d);
                    }
                }
                const double pixels = double(x.width()) * x.height();
                std::printf("%-22s max %3d  >8: %5.2f%%  >32: %5.2f%%  away from the diamonds max %3d\n",
                            qPrintable(name), most, 100 * over8 / pixels, 100 * over32 / pixels, away);
                worst = std::max(worst, most);
                worstAway = std::max(worstAway, away);
                worstShare8 = std::max(worstShare8, 100 * over8 / pixels);
                worstShare32 = std::max(worstShare32, 100 * over32 / pixels);
            }
        }
    }
    std::printf("all: max %d, away from the diamonds max %d; worst share >8 %.2f%%, >32 %.2f%%\n", worst, worstAway,
                worstShare8, worstShare32);
    // Zero means that each pair could be compared, whatever the differences; the printed figures
    // carry the result.
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Has to come before the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--compare")
        return compare(QDir(QString::fromLocal8Bit(argv[2])), QDir(QString::fromLocal8Bit(argv[3])));
    if (argc == 2)
        return render(QDir(QString::fromLocal8Bit(argv[1])));
    std::fprintf(stderr, "usage: %s DIR | --compare DIR_A DIR_B\n", argv[0]);
    return 2;
}
