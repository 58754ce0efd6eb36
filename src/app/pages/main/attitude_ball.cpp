/*
 * Computes the ball's geometry and paints it as a stack of layers. What depends only on size and
 * pixel ratio is drawn once by ensureLayers into transparent images, softened where needed by a
 * separable Gaussian blur. Painter::paint calls it first, then lays down the sphere, the horizon
 * turned by roll, the rose turned by heading, the fixed overlay, the aircraft symbol and the yaw
 * mark. The order matters, since later layers cover earlier ones. The symbol's offset goes back to
 * the caller, which hands it to needsRepaint for the next decision.
 */
#include "attitude_ball.h"

#include <QConicalGradient>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace attitude {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxDistanceM = 150;

// Colours are written as 0xAARRGGBB; building a QColor directly from the number would drop the
// alpha.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

// A blur given as a radius, as text shadows are, turned into its sigma.
double sigmaOfRadius(double radius) { return radius * 0.57735 + 0.5; }

QImage layer(double size, qreal dpr) {
    // Rounded up so a fractional size is still covered: 150 at a ratio of 1.25 is 187.5, giving
    // 188 device pixels.
    const int side = int(std::ceil(size * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended into
    // it.
    image.fill(Qt::transparent);
    return image;
}

QPen roundPen(const QBrush &brush, double width) {
    QPen pen(brush, width);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Paints with `draw` into a transparent image like `like`, blurs it, and lays it over `target`.
template <typename Draw>
void blurred(QImage &target, double sigma, Draw draw, QPointF offset = {}) {
    QImage tmp(target.size(), QImage::Format_ARGB32_Premultiplied);
    // With the target's pixel ratio, draw can use the same logical coordinates as on the target.
    tmp.setDevicePixelRatio(target.devicePixelRatio());
    tmp.fill(Qt::transparent);
    {
        // The inner scope ends this painter before blur touches the pixels of the same image.
        QPainter p(&tmp);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
    }
    blur(tmp, sigma);
    QPainter p(&target);
    p.drawImage(offset, tmp);
}

// Arc angles here run clockwise from 3 o'clock in radians; QPainter's run counter-clockwise in
// sixteenths of a degree.
int qtAngle(double radians) { return int(std::lround(-radians * 180.0 / kPi * 16.0)); }

// A sweep gradient running clockwise from 3 o'clock: QConicalGradient runs counter-clockwise, so
// each stop goes to 1 - t.
QConicalGradient clockwiseSweep(QPointF centre, std::initializer_list<std::pair<double, quint32>> stops) {
    QConicalGradient g(centre, 0);
    for (const auto &[t, colour] : stops)
        g.setColorAt(1.0 - t, argb(colour));
    return g;
}

// The nose points up at yaw 0 and the origin is the turning point. The shape reaches 10 px each
// way, which leaves 10 px in the 40 px glow sprite for the blur to fade out.
QPainterPath planeOutline() {
    QPainterPath path;
    path.moveTo(0, -10);
    path.lineTo(10, 10);
    path.lineTo(0, 5);
    path.lineTo(-10, 10);
    path.closeSubpath();
    return path;
}

// The outline scaled by 0.8, so the glow shows around the body.
QPainterPath planeBody() {
    QPainterPath path;
    path.moveTo(0, -8);
    path.lineTo(8, 8);
    path.lineTo(0, 4);
    path.lineTo(-8, 8);
    path.closeSubpath();
    return path;
}

// Two triangles meeting on the vertical axis: a diamond with corners 5 px from the origin.
QPainterPath referenceMarker() {
    QPainterPath path;
    path.moveTo(-5, 0);
    path.lineTo(0, -5);
    path.lineTo(0, 5);
    path.closeSubpath();
    path.moveTo(5, 0);
    path.lineTo(0, -5);
    path.lineTo(0, 5);
    path.closeSubpath();
    return path;
}

QFont labelFont(int pixelSize, bool bold) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// The angle is in degrees clockwise from north, the size in pixels.
struct Label {
    int angle;
    QString text;
    int size;
    bool bold;
    quint32 colour;
};

std::vector<Label> roseLabels() {
    std::vector<Label> labels = {{0, QStringLiteral("N"), 13, true, 0xF0FF6060},
                                 {90, QStringLiteral("E"), 12, true, 0xF0FFA040},
                                 {180, QStringLiteral("S"), 12, true, 0xF060C0FF},
                                 {270, QStringLiteral("W"), 12, true, 0xF080FF90}};
    // Together with the four letters this gives one label for each 30 degrees, matching the long
    // ticks.
    for (int a : {30, 60, 120, 150, 210, 240, 300, 330})
        labels.push_back({a, QString::number(a), 10, false, 0xD0FFFFFF});
    return labels;
}

// One blur pass along rows (horizontal) or columns over premultiplied ARGB.
void blurPass(QImage &image, const std::vector<float> &kernel, bool horizontal) {
    // Each source pixel is spread over its neighbours into a float buffer, and the line is written
    // back only once it is complete. Writing in place while reading would feed blurred values back
    // into the blur.
    const int w = image.width(), h = image.height();
    const int radius = int(kernel.size() / 2);
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // Four sums per pixel, in the order alpha, red, green, blue.
    std::vector<float> acc(size_t(length) * 4);
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(line))[i]
                              : reinterpret_cast<QRgb *>(image.scanLine(i))[line];
        };
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int i = 0; i < length; ++i) {
            const QRgb v = pixel(i);
            // A fully transparent pixel adds nothing, and skipping it saves much of the work on
            // sparse layers.
            if (!v)
                continue;
            const float a = float(qAlpha(v)), r = float(qRed(v)), g = float(qGreen(v)), b = float(qBlue(v));
            for (int k = -radius; k <= radius; ++k) {
                const int j = i + k;
                // Weight that falls past the border is dropped, not folded back, so shapes
                // touching the edge fade there.
                if (j < 0 || j >= length)
                    continue;
                const float f = kernel[size_t(k + radius)];
                float *o = &acc[size_t(j) * 4];
                o[0] += a * f;
                o[1] += r * f;
                o[2] += g * f;
                o[3] += b * f;
            }
        }
        for (int i = 0; i < length; ++i) {
            const float *o = &acc[size_t(i) * 4];
            // Adding 0.5 rounds to nearest. All four channels use the same weights, so
            // premultiplied colours stay within their alpha.
            auto c = [](float x) { return int(std::clamp(x + 0.5f, 0.0f, 255.0f)); };
            pixel(i) = qRgba(c(o[1]), c(o[2]), c(o[3]), c(o[0]));
        }
    }
}

} // namespace

double ballSize(const QString &setting) {
    if (setting == QLatin1String("large"))
        return 180;
    if (setting == QLatin1String("small"))
        return 120;
    return 150;
}

// With h = 180, pitch 30 gives a = -30 and y = 90 + 30 = 120. Pitch 100 gives a = -100, folded to
// 80, and y = 10. Exactly 90 or -90 is not folded and lands on the bottom or top edge.
double horizonY(double pitch, double h) {
    double a = -pitch;
    while (a > 90)
        a -= 180;
    while (a < -90)
        a += 180;
    return h / 2 - a * h / 180;
}

// One dash and its gap take about 10 px of the ring. For size 150, b = 71, d = 17.75 and the
// circumference is about 111.5, so 11 dashes. The radius here must stay equal to the one used to
// draw the ring in ensureLayers.
int dashCount(double size) {
    const double b = size / 2 - 4;
    const double d = 0.25 * b;
    return int(std::lround(2 * kPi * d / 10));
}

QPointF planeOffset(const Inputs &in, double size) {
    if (!in.aircraft || !in.home)
        return {};
    // The cap keeps a distant aircraft on a circle of 0.4 of the side, where it still shows its
    // direction.
    const double dist = std::min(LocationUtil::calculateDistance(*in.home, *in.aircraft), kMaxDistanceM);
    const double rad = kPi / 180;
    const double phi1 = in.home->latitude * rad, phi2 = in.aircraft->latitude * rad;
    const double dLambda = (in.aircraft->longitude - in.home->longitude) * rad;
    // The initial great-circle bearing from home to the aircraft, in radians clockwise from north.
    const double bearing = std::atan2(std::sin(dLambda) * std::cos(phi2),
                                      std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    // Pixels per metre. For size 150 this is 60 / 150 = 0.4, so an aircraft 75 m due east sits at
    // (30, 0).
    const double k = 0.4 * size / kMaxDistanceM;
    // North is up while y grows downwards, hence the minus on the cosine.
    return {std::sin(bearing) * dist * k, -std::cos(bearing) * dist * k};
}

QPointF clampDrag(QPointF position, QPointF delta, QSizeF area, double size) {
    const QPointF p = position + delta;
    // The largest allowed left edge: an area 800 wide and a ball of 150 give 634. A width of 170
    // gives only 4, which is below the margin, so the ball goes to 16. That check also keeps
    // std::clamp from getting a high bound below its low one, which is undefined.
    const double xmax = std::max(0.0, area.width() - size - 16);
    const double ymax = std::max(0.0, area.height() - size - 16);
    // Too small an area on an axis: the ball keeps to the 16 px margin on the start side.
    const auto clamp = [](double v, double hi) { return hi < 16 ? 16.0 : std::clamp(v, 16.0, hi); };
    return {clamp(p.x(), xmax), clamp(p.y(), ymax)};
}

int deviceRotation(double windowWidth, double windowHeight) { return windowWidth > windowHeight ? 0 : 90; }

bool needsRepaint(const Inputs &painted, QPointF paintedPlane, const Inputs &next) {
    // The limits are strict, so a move of exactly 0.5 does not count. Angles are compared as plain
    // numbers: yaw going from 359.9 to 0.1 is a large change and repaints. While the symbol is
    // painted off centre, the answer is yes whatever next holds.
    return std::abs(next.roll - painted.roll) > 0.5 || std::abs(next.pitch - painted.pitch) > 0.5 ||
           std::abs(next.yaw - painted.yaw) > 0.5 || std::abs(next.deviceHeading - painted.deviceHeading) > 1.0 ||
           next.aircraft != painted.aircraft || next.home != painted.home || std::abs(paintedPlane.x()) > 0.5 ||
           std::abs(paintedPlane.y()) > 0.5;
}

void blur(QImage &image, double sigma) {
    // Callers give sigma in logical pixels, but the passes work on device pixels.
    sigma *= image.devicePixelRatio();
    if (sigma <= 0 || image.isNull())
        return;
    // The passes read each pixel as a 32-bit QRgb, so another layout has to be converted first.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Beyond three sigma the weights are negligible. Sigma 1 at ratio 1 gives radius 3 and a
    // kernel of 7 values.
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    // The weights must sum to 1, or the blur would brighten or darken the image.
    for (float &k : kernel)
        k /= sum;
    // A Gaussian splits into a row pass and a column pass with the same result as one square
    // kernel: for radius 3 that is 7 + 7 weights per pixel instead of 49.
    blurPass(image, kernel, true);
    blurPass(image, kernel, false);
}

void Painter::ensureLayers(double size, qreal dpr) {
    // Size and pixel ratio are the whole key of the cache; anything else that changes between
    // pictures must not be drawn into these layers.
    if (size == m_size && dpr == m_dpr)
        return;
    m_size = size;
    m_dpr = dpr;
    const double w = size, h = size;
    const QPointF c(w / 2, h / 2);
    const double r = std::min(w, h) / 2;
    const double b = r - 4;

    // 1. The sphere and its soft highlight.
    m_background = layer(size, dpr);
    {
        QPainter p(&m_background);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient is twice as wide as the sphere, so the rim gets the colour at 0.5, between
        // the first two stops.
        QRadialGradient g(c, 2 * r);
        g.setColorAt(0, argb(0xFF202836));
        g.setColorAt(0.75, argb(0xFF19202E));
        g.setColorAt(1, argb(0xFF111722));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    blurred(m_background, 1.0, [&](QPainter &p) {
        // The light sits up and to the left: for size 150 its centre is (37.5, 30).
        QRadialGradient g(QPointF(w / 2 - 0.5 * r, h / 2 - 0.6 * r), 2 * r);
        g.setColorAt(0, argb(0x20FFFFFF));
        g.setColorAt(0.3, argb(0x10FFFFFF));
        g.setColorAt(0.6, argb(0x05FFFFFF));
        g.setColorAt(1, argb(0x00FFFFFF));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r - 2, r - 2);
    });

    // The horizon's glow: one blurred line across the canvas, centred on the sprite's middle row.
    const double glowHeight = 16;
    // The sprite is as wide as the canvas and 16 px high. The 3 px line with its blur reaches
    // about 4.5 px from the middle row, so it fades out before the sprite's edge.
    m_horizonGlow = QImage(int(std::ceil(w * dpr)), int(std::ceil(glowHeight * dpr)), QImage::Format_ARGB32_Premultiplied);
    m_horizonGlow.setDevicePixelRatio(dpr);
    m_horizonGlow.fill(Qt::transparent);
    {
        QPainter p(&m_horizonGlow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(roundPen(argb(0x50FFFFFF), 3.0));
        p.drawLine(QPointF(0, glowHeight / 2), QPointF(w, glowHeight / 2));
    }
    blur(m_horizonGlow, 1.0);

    // 5. Inner rings: equal dashes and gaps, and four spokes.
    m_rings = layer(size, dpr);
    {
        QPainter p(&m_rings);
        p.setRenderHint(QPainter::Antialiasing);
        const double d = 0.25 * b;
        const int n = dashCount(size);
        // The first and last stops are the same colour, so the sweep closes without a seam.
        p.setPen(roundPen(clockwiseSweep(c, {{0, 0x70A0C0FF}, {0.5, 0x906080C0}, {1, 0x70A0C0FF}}), 1.0));
        const QRectF circle(c.x() - d, c.y() - d, 2 * d, 2 * d);
        // Each dash covers half of its step: with n = 11 a step is about 32.7 degrees and the dash
        // about 16.4.
        for (int i = 0; i < n; ++i)
            p.drawArc(circle, qtAngle(2 * kPi * i / n), qtAngle(kPi / n));
        p.setPen(QPen(argb(0x40FFFFFF), 0.8));
        for (int i = 0; i < 4; ++i) {
            const double a = i * kPi / 2;
            const QPointF dir(std::cos(a), std::sin(a));
            // The spokes start on the dashed ring and end at twice its radius.
            p.drawLine(c + dir * d, c + dir * (0.5 * b));
        }
    }

    // 6. The compass rose, north up, drawn about the centre.
    m_rose = layer(size, dpr);
    // The ticks' outer ends lie 26 px inside the edge, which leaves a band for the labels outside
    // them.
    const double R = r - 26;
    {
        QPainter p(&m_rose);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(c);
        for (int theta = 0; theta < 360; theta += 10) {
            p.save();
            // Turning the painter lets each tick be drawn as the same upright line, running
            // inwards from radius R.
            p.rotate(theta);
            const bool major = theta % 30 == 0;
            const double len = major ? 9 : 4;
            p.setPen(roundPen(argb(major ? (theta == 0 ? 0xE0FF6060 : 0xC0FFFFFF) : 0x80FFFFFF), major ? 1.5 : 0.8));
            p.drawLine(QPointF(0, -R), QPointF(0, -R + len));
            p.restore();
        }
    }
    // Only the long ticks get a glow, laid over the sharp lines already drawn.
    blurred(m_rose, 1.0, [&](QPainter &p) {
        p.translate(c);
        p.setPen(roundPen(argb(0x40FFFFFF), 3.0));
        for (int theta = 0; theta < 360; theta += 30) {
            p.save();
            p.rotate(theta);
            p.drawLine(QPointF(0, -R), QPointF(0, -R + 9));
            p.restore();
        }
    });
    // Used twice with the same layout, first for the blurred shadow and then for the sharp text,
    // so the two stay aligned.
    const auto drawLabels = [&](QPainter &p, bool shadow) {
        p.translate(c);
        for (const Label &label : roseLabels()) {
            const QFont font = labelFont(label.size, label.bold);
            const QFontMetricsF fm(font);
            const double lw = fm.horizontalAdvance(label.text), lh = fm.height();
            p.save();
            // The text turns with its angle, so the top of each label points outwards.
            p.rotate(label.angle);
            p.setFont(font);
            p.setPen(shadow ? argb(0x80000000) : argb(label.colour));
            // The box is exactly as large as the text and ends 5 px outside the ticks.
            p.drawText(QRectF(-lw / 2, -R - lh - 5, lw, lh), Qt::AlignCenter, label.text);
            p.restore();
        }
    };
    blurred(m_rose, sigmaOfRadius(2), [&](QPainter &p) { drawLabels(p, true); }, QPointF(0.5, 0.5));
    {
        QPainter p(&m_rose);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawLabels(p, false);
    }

    // 7. The home badge.
    m_badge = layer(size, dpr);
    // The glow's radius of 14 extends 2 px past the badge's disc, plus the spread of the blur.
    blurred(m_badge, 1.5, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(argb(0x20FFFFFF));
        p.drawEllipse(c, 14, 14);
    });
    {
        QPainter p(&m_badge);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(0x40000000));
        p.drawEllipse(c, 12, 12);
        // The ring at radius 12 falls at 0.5 of this 24 px gradient, so its stroke has nearly one
        // shade, between the first two stops.
        QRadialGradient ring(c, 24);
        ring.setColorAt(0, argb(0xD0FFFFFF));
        ring.setColorAt(0.7, argb(0x80FFFFFF));
        ring.setColorAt(1, argb(0x60FFFFFF));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(ring), 1.5));
        p.drawEllipse(c, 12, 12);
    }
    const QFont hFont = labelFont(16, true);
    const QRectF hBox(c.x() - 12, c.y() - 12, 24, 24);
    // The shadow is laid down before the white letter and moved by (1, 1), using the same box and
    // font.
    blurred(m_badge, sigmaOfRadius(3), [&](QPainter &p) {
        p.setFont(hFont);
        p.setPen(argb(0x80000000));
        p.drawText(hBox, Qt::AlignCenter, QStringLiteral("H"));
    }, QPointF(1, 1));
    {
        QPainter p(&m_badge);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(hFont);
        p.setPen(Qt::white);
        p.drawText(hBox, Qt::AlignCenter, QStringLiteral("H"));
    }

    // 8. The symbol's glow, centred in a 40 px sprite.
    m_planeGlow = layer(40, dpr);
    {
        QPainter p(&m_planeGlow);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is centred on the origin, which has to be the sprite's middle because paint
        // places the sprite at (-20, -20).
        p.translate(20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(0x4DFFFFFF));
        p.drawPath(planeOutline());
    }
    blur(m_planeGlow, 2.0);

    // 9. The bezel ring (the yaw mark is drawn per picture).
    m_bezel = layer(size, dpr);
    {
        QPainter p(&m_bezel);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(clockwiseSweep(
                          c, {{0, 0xFF3060A0}, {0.25, 0xFF4080C0}, {0.5, 0xFF3060A0}, {0.75, 0xFF204080}, {1, 0xFF3060A0}})),
                      2.5));
        p.drawEllipse(c, r - 1, r - 1);
    }

    // Rings, badge and bezel never overlap the rose or the symbol's reach (at most 0.4 of the
    // side plus the symbol from the centre), so one image drawn after the rose serves all three.
    m_overlay = m_rings;
    {
        // Painting detaches the overlay from the rings image it was copied from, so that image
        // stays unchanged.
        QPainter p(&m_overlay);
        p.drawImage(QPointF(0, 0), m_badge);
        p.drawImage(QPointF(0, 0), m_bezel);
    }
    // The kept rose belongs to the old size or pixel ratio. Dropping it forces a new one even when
    // the heading has not changed.
    m_roseTurned = QImage();
}

QPointF Painter::paint(QPainter &p, double size, const Inputs &in, int rotation) {
    // The layers are made in device pixels, so the ratio of the surface being painted on decides
    // their resolution.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    ensureLayers(size, dpr);
    const double w = size, h = size;
    const QPointF c(w / 2, h / 2);
    const double r = std::min(w, h) / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // 1.
    p.drawImage(QPointF(0, 0), m_background);

    // 2-4. Horizon group, clipped to the ball and turned by the roll.
    p.save();
    QPainterPath clip;
    // A disc of this radius fits inside the canvas square however the square is turned, so the
    // rectangles filled below leave no gap at any roll.
    clip.addEllipse(c, r - 4, r - 4);
    p.setClipPath(clip);
    p.translate(c);
    // The minus makes the horizon turn counter-clockwise for a positive roll. The two translations
    // around it put the pivot at the centre.
    p.rotate(-in.roll);
    p.translate(-c);
    // Both gradients are fixed to the canvas, not to the horizon, so pitch uncovers more or less
    // of each without stretching its colours.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, argb(0xFF0A1A45));
    sky.setColorAt(0.3, argb(0xFF1A3A80));
    sky.setColorAt(0.6, argb(0xFF3060B0));
    sky.setColorAt(1, argb(0xFF5090E0));
    QLinearGradient ground(0, 0, 0, h);
    ground.setColorAt(0, argb(0xFF7A6030));
    ground.setColorAt(0.4, argb(0xFF5A4520));
    ground.setColorAt(0.7, argb(0xFF403015));
    ground.setColorAt(1, argb(0xFF302010));
    const double y = horizonY(in.pitch, h);
    if (y < 0) {
        p.fillRect(QRectF(0, 0, w, h), ground);
    } else if (y > h) {
        p.fillRect(QRectF(0, 0, w, h), sky);
    } else {
        // For size 180 and pitch 30, y is 120: sky fills the upper 120 px and ground the lower 60.
        p.fillRect(QRectF(0, 0, w, y), sky);
        p.fillRect(QRectF(0, y, w, h - y), ground);
        p.setPen(roundPen(argb(0xE0FFFFFF), 1.8));
        p.drawLine(QPointF(0, y), QPointF(w, y));
        // The sprite's height is in device pixels, so it is divided by the ratio before halving:
        // 32 at ratio 2 gives 8, which puts its middle row on the horizon.
        p.drawImage(QPointF(0, y - m_horizonGlow.height() / dpr / 2), m_horizonGlow);
    }
    // The reference line is drawn in the turned frame at mid-height, so it tilts with the roll but
    // does not move with pitch.
    p.setPen(roundPen(argb(0xE0FFFFFF), 1.5));
    p.drawLine(QPointF(0.3 * w, h / 2), QPointF(0.7 * w, h / 2));
    static const QPainterPath marker = referenceMarker();
    p.setPen(Qt::NoPen);
    p.setBrush(argb(0xB0FFFFFF));
    p.drawPath(marker.translated(0.3 * w, h / 2));
    p.drawPath(marker.translated(0.7 * w, h / 2)); // the diamond is its own mirror image
    p.restore();

    // 6. The rose turned by the device heading; the turned picture is kept until the heading
    // moves, which on a desktop is rare.
    const double roseTurn = -in.deviceHeading + rotation;
    // A null image means the first picture or freshly made layers. Otherwise the turn is compared
    // exactly, and a change in either the heading or the device rotation redraws the rose.
    if (m_roseTurned.isNull() || roseTurn != m_roseTurn) {
        m_roseTurn = roseTurn;
        m_roseTurned = QImage(m_rose.size(), QImage::Format_ARGB32_Premultiplied);
        m_roseTurned.setDevicePixelRatio(dpr);
        m_roseTurned.fill(Qt::transparent);
        QPainter rp(&m_roseTurned);
        rp.setRenderHint(QPainter::SmoothPixmapTransform);
        rp.translate(c);
        // A heading of 90 with rotation 0 turns the rose by -90 degrees, which brings E to the
        // top.
        rp.rotate(roseTurn);
        rp.translate(-c);
        rp.drawImage(QPointF(0, 0), m_rose);
    }
    p.drawImage(QPointF(0, 0), m_roseTurned);

    // 5, 7 and the bezel ring of 9 (see ensureLayers).
    p.drawImage(QPointF(0, 0), m_overlay);

    // 8. The aircraft relative to home, in the rose's frame.
    QPointF plane;
    // Without both positions no symbol is drawn and the returned offset stays (0, 0), so it forces
    // no further repaint.
    if (in.aircraft && in.home) {
        plane = planeOffset(in, w);
        static const QPainterPath body = planeBody();
        p.save();
        p.translate(c);
        // The order counts: the offset is turned with the rose, and the yaw then turns the symbol
        // about its own centre, so both are measured from the rose's north.
        p.rotate(roseTurn);
        p.translate(plane);
        p.rotate(in.yaw);
        // The glow goes down before the body so that only its rim shows.
        p.drawImage(QPointF(-20, -20), m_planeGlow);
        QLinearGradient fill(QPointF(0, -10), QPointF(0, 10));
        fill.setColorAt(0, argb(0xFFFFC864));
        fill.setColorAt(1, argb(0xFFFF9632));
        p.setBrush(fill);
        p.setPen(QPen(argb(0xCCFFFFFF), 1.0));
        p.drawPath(body);
        p.restore();
    }

    // 9. The yaw mark, measured from 3 o'clock.
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(argb(0x60FFFFFF), 4.0));
    // The mark is 0.3 radians long and centred on the yaw: at yaw 0 it spans about 8.6 degrees
    // either side of 3 o'clock, and at yaw 90 it sits at the bottom. The rose's turn does not
    // affect it.
    const double start = in.yaw * kPi / 180 - 0.15;
    p.drawArc(QRectF(c.x() - (r - 1), c.y() - (r - 1), 2 * (r - 1), 2 * (r - 1)), qtAngle(start), qtAngle(0.3));
    p.restore();
    // The offset is in the rose's frame, before the turn, and its size alone tells needsRepaint
    // whether the symbol was off centre.
    return plane;
}

} // namespace attitude
