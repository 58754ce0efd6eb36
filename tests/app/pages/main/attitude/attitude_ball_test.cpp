// The attitude ball's geometry, its repaint rule and one real picture.
#include "pages/main/attitude/attitude_ball.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

using attitude::Inputs;

TEST(AttitudeBall, HorizonHeightFoldsPitch) {
    const double h = 180;
    const std::pair<double, double> table[] = {
        {0, 90}, {45, 135}, {90, 180}, {-90, 0}, {100, 10}, {-100, 170}, {-80, 10}, {80, 170},
    };
    for (const auto &[pitch, y] : table)
        EXPECT_NEAR(attitude::horizonY(pitch, h), y, 1e-9) << pitch;
}

TEST(AttitudeBall, SizesAndDashes) {
    EXPECT_EQ(attitude::ballSize("large"), 180);
    EXPECT_EQ(attitude::ballSize("small"), 120);
    EXPECT_EQ(attitude::ballSize("medium"), 150);
    EXPECT_EQ(attitude::ballSize("huge"), 150);
    EXPECT_EQ(attitude::dashCount(180), 14);
    EXPECT_EQ(attitude::dashCount(150), 11);
    EXPECT_EQ(attitude::dashCount(120), 9);
}

TEST(AttitudeBall, PlaneOffsetCapsAt150MetresOnItsBearing) {
    const LatLng home{22.5, 113.9};
    // Due east of home: about 300 m and 150 m (1 degree of longitude is cos(lat) * 111.2 km).
    const double metresPerDegree = 111194.9 * std::cos(22.5 * M_PI / 180);
    auto east = [&](double m) { return LatLng{22.5, 113.9 + m / metresPerDegree}; };
    for (double size : {180.0, 150.0, 120.0}) {
        Inputs far{0, 0, 0, 0, east(300), home};
        Inputs at150{0, 0, 0, 0, east(150), home};
        const QPointF a = attitude::planeOffset(far, size), b = attitude::planeOffset(at150, size);
        EXPECT_NEAR(a.x(), 0.4 * size, 0.05) << size;
        EXPECT_NEAR(a.y(), 0, 0.05);
        EXPECT_NEAR(b.x(), a.x(), 0.05);
        EXPECT_NEAR(b.y(), a.y(), 0.05);
        Inputs atHome{0, 0, 0, 0, home, home};
        EXPECT_EQ(attitude::planeOffset(atHome, size), QPointF());
    }
    // North is up: 300 m north sits straight above the centre.
    Inputs north{0, 0, 0, 0, LatLng{22.5 + 300 / 111194.9, 113.9}, home};
    EXPECT_NEAR(attitude::planeOffset(north, 150).y(), -60, 0.05);
    EXPECT_NEAR(attitude::planeOffset(north, 150).x(), 0, 0.05);
    // Without one of the positions: nothing.
    EXPECT_EQ(attitude::planeOffset(Inputs{0, 0, 0, 0, east(300), std::nullopt}, 150), QPointF());
}

TEST(AttitudeBall, DragKeepsSixteenPixelsFromEveryEdge) {
    const QSizeF area(800, 600);
    struct Case {
        QPointF from, delta, to;
    };
    for (const Case &c :
         {Case{{100, 100}, {-500, -500}, {16, 16}}, Case{{100, 100}, {5000, 5000}, {800 - 150 - 16, 600 - 150 - 16}},
          Case{{100, 100}, {20, -30}, {120, 70}}, Case{{0, 0}, {1, 1}, {16, 16}}}) {
        EXPECT_EQ(attitude::clampDrag(c.from, c.delta, area, 150), c.to) << c.to.x() << "," << c.to.y();
    }
    // An area too small for the margin on an axis: the ball stays at 16 there.
    EXPECT_EQ(attitude::clampDrag({16, 16}, {50, 50}, QSizeF(170, 600), 150), QPointF(16, 66));
    EXPECT_EQ(attitude::deviceRotation(1280, 800), 0);
    EXPECT_EQ(attitude::deviceRotation(800, 1280), 90);
}

TEST(AttitudeBall, RepaintRule) {
    const LatLng home{22.5, 113.9}, aircraft{22.501, 113.9};
    const Inputs base{0, 0, 1.0, 10, std::nullopt, std::nullopt};
    struct Case {
        const char *name;
        Inputs next;
        QPointF paintedPlane;
        bool repaint;
    };
    const Case table[] = {
        {"roll 0.4", {0.4, 0, 1.0, 10, std::nullopt, std::nullopt}, {}, false},
        {"roll 0.6", {0.6, 0, 1.0, 10, std::nullopt, std::nullopt}, {}, true},
        {"pitch 0.6", {0, -0.6, 1.0, 10, std::nullopt, std::nullopt}, {}, true},
        {"yaw +0.4", {0, 0, 1.4, 10, std::nullopt, std::nullopt}, {}, false},
        {"heading 1.0", {0, 0, 1.0, 11.0, std::nullopt, std::nullopt}, {}, false},
        {"heading 1.1", {0, 0, 1.0, 11.1, std::nullopt, std::nullopt}, {}, true},
        {"position appears", {0, 0, 1.0, 10, aircraft, home}, {}, true},
        {"nothing, symbol off centre", base, {0.6, 0}, true},
        {"nothing, symbol within half a pixel", base, {0.5, -0.5}, false},
    };
    for (const Case &c : table)
        EXPECT_EQ(attitude::needsRepaint(base, c.paintedPlane, c.next), c.repaint) << c.name;
    const Inputs with{0, 0, 1.0, 10, aircraft, home};
    EXPECT_TRUE(attitude::needsRepaint(with, {}, base)) << "position gone";
    EXPECT_FALSE(attitude::needsRepaint(with, {}, with));
}

TEST(AttitudeBall, PictureHasSkyAboveAndGroundBelowAtLevelPitch) {
    QImage image(150, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    attitude::Painter painter;
    {
        QPainter p(&image);
        painter.paint(p, 150, Inputs{}, 0);
    }
    // Sampled inside the horizon disc, off the axes: clear of the spokes, ticks and badge.
    auto isSky = [](QColor c) { return c.blue() > c.red() + 40 && c.blue() > 90; };
    auto isGround = [](QColor c) { return c.red() > c.blue() + 20 && c.green() > c.blue(); };
    const QColor above = image.pixelColor(95, 50), below = image.pixelColor(95, 100);
    EXPECT_TRUE(isSky(above)) << above.name().toStdString();
    EXPECT_TRUE(isGround(below)) << below.name().toStdString();
    // The horizon line is light; the corners stay transparent (a round ball).
    EXPECT_GT(qGray(image.pixel(38, 75)), 150);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    // Rolled 180 degrees, the ground comes up.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        painter.paint(p, 150, Inputs{180, 0, 0, 0, std::nullopt, std::nullopt}, 0);
    }
    EXPECT_TRUE(isGround(image.pixelColor(95, 50)));
}

// The horizon disc is computed pixel by pixel: every point of a ring clear of the rose, the
// spokes and the marks is sky on one side of the turned, pitched horizon and ground on the other,
// at both pixel ratios; and the reference diamonds turn with the roll.
TEST(AttitudeBall, HorizonFollowsRollAndPitch) {
    const double size = 150, c = size / 2;
    const double pi = 3.14159265358979323846;
    auto isSky = [](QColor q) { return q.blue() > q.red() + 40 && q.blue() > 90; };
    auto isGround = [](QColor q) { return q.red() > q.blue() + 20 && q.green() > q.blue(); };
    const std::pair<double, double> cases[] = {{0, 0},   {30, 0},  {-60, 20}, {135, -40},
                                               {180, 0}, {90, 10}, {10, 100}, {-170, -75}};
    for (const double dpr : {1.0, 2.0}) {
        attitude::Painter painter;
        QImage image(int(size * dpr), int(size * dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        for (const auto &[roll, pitch] : cases) {
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                painter.paint(p, size, Inputs{roll, pitch, 0, 0, std::nullopt, std::nullopt}, 0);
            }
            const double theta = -roll * pi / 180, y = attitude::horizonY(pitch, size);
            int sky = 0, ground = 0;
            for (double px = 0.5; px < size; px += 1) {
                for (double py = 0.5; py < size; py += 1) {
                    const double dx = px - c, dy = py - c, radius = std::hypot(dx, dy);
                    const double v = c - std::sin(theta) * dx + std::cos(theta) * dy; // in the turned frame
                    if (radius < 21 || radius > 36 || std::abs(dx) < 3 || std::abs(dy) < 3 || std::abs(v - c) < 7 ||
                        std::abs(v - y) < 6)
                        continue;
                    const QColor q = image.pixelColor(int(px * dpr), int(py * dpr));
                    const bool wantSky = v < y;
                    EXPECT_TRUE(wantSky ? isSky(q) : isGround(q))
                        << "roll " << roll << " pitch " << pitch << " x" << dpr << " at " << px << "," << py << ": "
                        << q.name().toStdString();
                    (wantSky ? sky : ground) += 1;
                    if (HasFailure())
                        return;
                }
            }
            EXPECT_GT(sky + ground, 500) << roll << " " << pitch;
            // The diamonds sit 0.2 of the side either way along the turned horizontal axis.
            for (const double side : {-1.0, 1.0}) {
                const double mx = c + side * 0.2 * size * std::cos(theta), my = c + side * 0.2 * size * std::sin(theta);
                const QColor q = image.pixelColor(int(mx * dpr), int(my * dpr));
                EXPECT_GT(std::min({q.red(), q.green(), q.blue()}), 150)
                    << "diamond, roll " << roll << " x" << dpr << ": " << q.name().toStdString();
            }
        }
    }
}

} // namespace
