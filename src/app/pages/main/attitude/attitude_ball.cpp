#include "attitude_ball.h"

#include <QConicalGradient>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace attitude {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxDistanceM = 150;

QColor argb(quint32 v) { return QColor::fromRgba(v); }

// A blur given as a radius, as text shadows are, turned into its sigma.
double sigmaOfRadius(double radius) { return radius * 0.57735 + 0.5; }

QImage layer(double size, qreal dpr) {
    const int side = int(std::ceil(size * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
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
    tmp.setDevicePixelRatio(target.devicePixelRatio());
    tmp.fill(Qt::transparent);
    {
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

// The aircraft symbol: an arrowhead pointing up, s px from the origin to its tip and wing ends,
// notched at half that below the origin (s = 10 for the glow's outline, 8 for the body).
QPainterPath planeArrow(double s) {
    QPainterPath path;
    path.moveTo(0, -s);
    path.lineTo(s, s);
    path.lineTo(0, s / 2);
    path.lineTo(-s, s);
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
    for (int a : {30, 60, 120, 150, 210, 240, 300, 330})
        labels.push_back({a, QString::number(a), 10, false, 0xD0FFFFFF});
    return labels;
}

// One blur pass along rows (horizontal) or columns over premultiplied ARGB.
void blurPass(QImage &image, const std::vector<float> &kernel, bool horizontal) {
    const int w = image.width(), h = image.height();
    const int radius = int(kernel.size() / 2);
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<float> acc(size_t(length) * 4);
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(line))[i]
                              : reinterpret_cast<QRgb *>(image.scanLine(i))[line];
        };
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int i = 0; i < length; ++i) {
            const QRgb v = pixel(i);
            if (!v)
                continue;
            const float a = float(qAlpha(v)), r = float(qRed(v)), g = float(qGreen(v)), b = float(qBlue(v));
            for (int k = -radius; k <= radius; ++k) {
                const int j = i + k;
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
            auto c = [](float x) { return int(std::clamp(x + 0.5f, 0.0f, 255.0f)); };
            pixel(i) = qRgba(c(o[1]), c(o[2]), c(o[3]), c(o[0]));
        }
    }
}

// Arithmetic on packed premultiplied ARGB pixels, two channels at a time in the 16-bit halves of
// a 32-bit word. x * a / 255 on every channel.
inline quint32 mulAlpha(quint32 x, quint32 a) {
    quint32 rb = (x & 0x00ff00ffu) * a;
    rb = (rb + ((rb >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8;
    quint32 ag = ((x >> 8) & 0x00ff00ffu) * a;
    ag = ag + ((ag >> 8) & 0x00ff00ffu) + 0x00800080u;
    return (rb & 0x00ff00ffu) | (ag & 0xff00ff00u);
}

// (x * a + y * (256 - a)) / 256 on every channel, a in 0..256.
inline quint32 mix256(quint32 x, quint32 y, quint32 a) {
    const quint32 b = 256 - a;
    const quint32 rb = (((x & 0x00ff00ffu) * a + (y & 0x00ff00ffu) * b) >> 8) & 0x00ff00ffu;
    const quint32 ag = (((x >> 8) & 0x00ff00ffu) * a + ((y >> 8) & 0x00ff00ffu) * b) & 0xff00ff00u;
    return rb | ag;
}

// src over dst.
inline quint32 over(quint32 src, quint32 dst) { return src + mulAlpha(dst, 255 - (src >> 24)); }

// A column of a layer as colours, one per pixel row: the layer's gradient sampled at row centres.
std::vector<QRgb> gradientColumn(int side, double dpr, const QGradient &gradient) {
    QImage column(1, side, QImage::Format_ARGB32_Premultiplied);
    column.setDevicePixelRatio(dpr);
    column.fill(Qt::transparent);
    {
        QPainter p(&column);
        p.fillRect(QRectF(0, 0, 1.0 / dpr, side / dpr), gradient);
    }
    std::vector<QRgb> values(static_cast<size_t>(side));
    for (int y = 0; y < side; ++y)
        values[size_t(y)] = reinterpret_cast<const QRgb *>(column.constScanLine(y))[0];
    return values;
}

// A gradient from the top of the canvas (0) to its bottom (h).
QLinearGradient verticalGradient(double h, std::initializer_list<std::pair<double, quint32>> stops) {
    QLinearGradient g(0, 0, 0, h);
    for (const auto &[t, colour] : stops)
        g.setColorAt(t, argb(colour));
    return g;
}

QLinearGradient skyGradient(double h) {
    return verticalGradient(h, {{0, 0xFF0A1A45}, {0.3, 0xFF1A3A80}, {0.6, 0xFF3060B0}, {1, 0xFF5090E0}});
}

QLinearGradient groundGradient(double h) {
    return verticalGradient(h, {{0, 0xFF7A6030}, {0.4, 0xFF5A4520}, {0.7, 0xFF403015}, {1, 0xFF302010}});
}

// Linear interpolation of a per-row table at a position measured in rows (row i's centre is at
// i + 0.5), clamped at both ends.
template <typename T, typename Lerp>
auto sampleRows(const std::vector<T> &rows, double at, Lerp lerp) {
    const double t = std::clamp(at - 0.5, 0.0, double(rows.size() - 1));
    const size_t i = size_t(t);
    const size_t j = std::min(i + 1, rows.size() - 1);
    return lerp(rows[i], rows[j], t - double(i));
}

// The profile of the horizon holds this many samples per device pixel across the turned frame.
constexpr int kProfileSteps = 4;
// The profile starts this far (device pixels) above the canvas.
constexpr double kProfileStart = -2;
// Half the height of the glow sprite, logical pixels.
constexpr double kGlowHalf = 8;

} // namespace

double ballSize(const QString &setting) {
    if (setting == QLatin1String("large"))
        return 180;
    if (setting == QLatin1String("small"))
        return 120;
    return 150;
}

double horizonY(double pitch, double h) {
    double a = -pitch;
    while (a > 90)
        a -= 180;
    while (a < -90)
        a += 180;
    return h / 2 - a * h / 180;
}

int dashCount(double size) {
    const double b = size / 2 - 4;
    const double d = 0.25 * b;
    return int(std::lround(2 * kPi * d / 10));
}

QPointF planeOffset(const Inputs &in, double size) {
    if (!in.aircraft || !in.home)
        return {};
    const double dist = std::min(LocationUtil::calculateDistance(*in.home, *in.aircraft), kMaxDistanceM);
    const double rad = kPi / 180;
    const double phi1 = in.home->latitude * rad, phi2 = in.aircraft->latitude * rad;
    const double dLambda = (in.aircraft->longitude - in.home->longitude) * rad;
    const double bearing =
        std::atan2(std::sin(dLambda) * std::cos(phi2),
                   std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    const double k = 0.4 * size / kMaxDistanceM;
    return {std::sin(bearing) * dist * k, -std::cos(bearing) * dist * k};
}

QPointF clampDrag(QPointF position, QPointF delta, QSizeF area, double size) {
    const QPointF p = position + delta;
    const double xmax = std::max(0.0, area.width() - size - 16);
    const double ymax = std::max(0.0, area.height() - size - 16);
    // Too small an area on an axis: the ball keeps to the 16 px margin on the start side.
    const auto clamp = [](double v, double hi) { return hi < 16 ? 16.0 : std::clamp(v, 16.0, hi); };
    return {clamp(p.x(), xmax), clamp(p.y(), ymax)};
}

int deviceRotation(double windowWidth, double windowHeight) { return windowWidth > windowHeight ? 0 : 90; }

bool needsRepaint(const Inputs &painted, QPointF paintedPlane, const Inputs &next) {
    return std::abs(next.roll - painted.roll) > 0.5 || std::abs(next.pitch - painted.pitch) > 0.5 ||
           std::abs(next.yaw - painted.yaw) > 0.5 || std::abs(next.deviceHeading - painted.deviceHeading) > 1.0 ||
           next.aircraft != painted.aircraft || next.home != painted.home || std::abs(paintedPlane.x()) > 0.5 ||
           std::abs(paintedPlane.y()) > 0.5;
}

void blur(QImage &image, double sigma) {
    sigma *= image.devicePixelRatio();
    if (sigma <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float &k : kernel)
        k /= sum;
    blurPass(image, kernel, true);
    blurPass(image, kernel, false);
}

void Painter::ensureLayers(double size, qreal dpr) {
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
        QRadialGradient g(c, 2 * r);
        g.setColorAt(0, argb(0xFF202836));
        g.setColorAt(0.75, argb(0xFF19202E));
        g.setColorAt(1, argb(0xFF111722));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    blurred(m_background, 1.0, [&](QPainter &p) {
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
    const double glowHeight = 2 * kGlowHalf;
    m_horizonGlow =
        QImage(int(std::ceil(w * dpr)), int(std::ceil(glowHeight * dpr)), QImage::Format_ARGB32_Premultiplied);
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
    QImage rings = layer(size, dpr);
    {
        QPainter p(&rings);
        p.setRenderHint(QPainter::Antialiasing);
        const double d = 0.25 * b;
        const int n = dashCount(size);
        p.setPen(roundPen(clockwiseSweep(c, {{0, 0x70A0C0FF}, {0.5, 0x906080C0}, {1, 0x70A0C0FF}}), 1.0));
        const QRectF circle(c.x() - d, c.y() - d, 2 * d, 2 * d);
        for (int i = 0; i < n; ++i)
            p.drawArc(circle, qtAngle(2 * kPi * i / n), qtAngle(kPi / n));
        p.setPen(QPen(argb(0x40FFFFFF), 0.8));
        for (int i = 0; i < 4; ++i) {
            const double a = i * kPi / 2;
            const QPointF dir(std::cos(a), std::sin(a));
            p.drawLine(c + dir * d, c + dir * (0.5 * b));
        }
    }

    // 6. The compass rose, north up, drawn about the centre.
    m_rose = layer(size, dpr);
    const double R = r - 26;
    {
        QPainter p(&m_rose);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(c);
        for (int theta = 0; theta < 360; theta += 10) {
            p.save();
            p.rotate(theta);
            const bool major = theta % 30 == 0;
            const double len = major ? 9 : 4;
            p.setPen(roundPen(argb(major ? (theta == 0 ? 0xE0FF6060 : 0xC0FFFFFF) : 0x80FFFFFF), major ? 1.5 : 0.8));
            p.drawLine(QPointF(0, -R), QPointF(0, -R + len));
            p.restore();
        }
    }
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
    const auto drawLabels = [&](QPainter &p, bool shadow) {
        p.translate(c);
        for (const Label &label : roseLabels()) {
            const QFont font = labelFont(label.size, label.bold);
            const QFontMetricsF fm(font);
            const double lw = fm.horizontalAdvance(label.text), lh = fm.height();
            p.save();
            p.rotate(label.angle);
            p.setFont(font);
            p.setPen(shadow ? argb(0x80000000) : argb(label.colour));
            p.drawText(QRectF(-lw / 2, -R - lh - 5, lw, lh), Qt::AlignCenter, label.text);
            p.restore();
        }
    };
    blurred(
        m_rose, sigmaOfRadius(2), [&](QPainter &p) { drawLabels(p, true); }, QPointF(0.5, 0.5));
    {
        QPainter p(&m_rose);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawLabels(p, false);
    }

    // 7. The home badge.
    QImage badge = layer(size, dpr);
    blurred(badge, 1.5, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(argb(0x20FFFFFF));
        p.drawEllipse(c, 14, 14);
    });
    {
        QPainter p(&badge);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(0x40000000));
        p.drawEllipse(c, 12, 12);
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
    blurred(
        badge, sigmaOfRadius(3),
        [&](QPainter &p) {
            p.setFont(hFont);
            p.setPen(argb(0x80000000));
            p.drawText(hBox, Qt::AlignCenter, QStringLiteral("H"));
        },
        QPointF(1, 1));
    {
        QPainter p(&badge);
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
        p.translate(20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(0x4DFFFFFF));
        p.drawPath(planeArrow(10));
    }
    blur(m_planeGlow, 2.0);

    // 9. The yaw mark at yaw 0 (centred on 3 o'clock) in a small sprite, turned into place per
    // picture; and the bezel ring.
    const double markLeft = std::floor((r - 1) * std::cos(0.15) - 4); // from the centre
    const double markRight = r + 2; // the ring's radius, half the width and a pixel to spare
    const double markHalf = (r - 1) * std::sin(0.15) + 4;
    m_yawMark = QImage(int(std::ceil((markRight - markLeft) * dpr)), int(std::ceil(2 * markHalf * dpr)),
                       QImage::Format_ARGB32_Premultiplied);
    m_yawMark.setDevicePixelRatio(dpr);
    m_yawMark.fill(Qt::transparent);
    {
        QPainter p(&m_yawMark);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-markLeft, markHalf); // the canvas centre
        p.setPen(roundPen(argb(0x60FFFFFF), 4.0));
        p.drawArc(QRectF(-(r - 1), -(r - 1), 2 * (r - 1), 2 * (r - 1)), qtAngle(-0.15), qtAngle(0.3));
    }
    m_yawMarkCorner = QPointF(markLeft, -markHalf);

    QImage bezel = layer(size, dpr);
    {
        QPainter p(&bezel);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(
            QPen(QBrush(clockwiseSweep(
                     c, {{0, 0xFF3060A0}, {0.25, 0xFF4080C0}, {0.5, 0xFF3060A0}, {0.75, 0xFF204080}, {1, 0xFF3060A0}})),
                 2.5));
        p.drawEllipse(c, r - 1, r - 1);
    }

    // Rings, badge and bezel never overlap the rose or the symbol's reach (at most 0.4 of the
    // side plus the symbol from the centre), so one image drawn after the rose serves all three.
    m_overlay = std::move(rings);
    {
        QPainter p(&m_overlay);
        p.drawImage(QPointF(0, 0), badge);
        p.drawImage(QPointF(0, 0), bezel);
    }
    makeHorizonTables(size, dpr);
    m_coverValid = false;
}

// What the horizon disc needs besides the angles: the gradients and the glow per pixel row, the
// disc's coverage, and where the reference marks lie. The disc is computed pixel by pixel from
// these; the painter's own clipped, turned fills cost several times as much, most of it spent
// handing the many edge spans of the anti-aliased clip to worker threads and waiting for them.
void Painter::makeHorizonTables(double size, qreal dpr) {
    const double w = size, h = size;
    const QPointF c(w / 2, h / 2);
    const double r = std::min(w, h) / 2;
    m_side = int(std::ceil(size * dpr));

    m_skyColumn = gradientColumn(m_side, dpr, skyGradient(h));
    m_groundColumn = gradientColumn(m_side, dpr, groundGradient(h));
    const int glowRows = m_horizonGlow.height();
    m_glowColumn.resize(size_t(glowRows));
    for (int y = 0; y < glowRows; ++y)
        m_glowColumn[size_t(y)] =
            float(qAlpha(reinterpret_cast<const QRgb *>(m_horizonGlow.constScanLine(y))[m_horizonGlow.width() / 2])) /
            255.0f;

    // The disc as an anti-aliased fill gives the same coverage as the clip path it replaces.
    QImage disc(m_side, m_side, QImage::Format_ARGB32_Premultiplied);
    disc.setDevicePixelRatio(dpr);
    disc.fill(Qt::transparent);
    {
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c, r - 4, r - 4);
    }
    m_disc.assign(size_t(m_side) * size_t(m_side), 0);
    m_discRuns.clear();
    for (int y = 0; y < m_side; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(disc.constScanLine(y));
        int x0 = -1, x1 = -1;
        for (int x = 0; x < m_side; ++x) {
            const quint8 a = quint8(qAlpha(line[x]));
            m_disc[size_t(y) * size_t(m_side) + size_t(x)] = a;
            if (a) {
                if (x0 < 0)
                    x0 = x;
                x1 = x + 1;
            }
        }
        if (x0 >= 0)
            m_discRuns.push_back({y, x0, x1});
    }

    // The reference marks in the turned frame, device pixels: the line's ends, which are also the
    // diamonds' centres, and its height.
    m_markLeft = 0.3 * w * dpr;
    m_markRight = 0.7 * w * dpr;
    m_markY = h / 2 * dpr;

    m_profile.assign(size_t((m_side + 4) * kProfileSteps + 2), 0);
    m_frame = QImage(m_side, m_side, QImage::Format_ARGB32_Premultiplied);
    m_frame.setDevicePixelRatio(dpr);
}

// The rose turned by the device heading with the overlay on it, and the frame outside the disc.
// Kept until the heading moves, which on a desktop is rare.
void Painter::turnRose(double turn) {
    const QPointF c(m_size / 2, m_size / 2);
    m_roseTurn = turn;
    m_cover = QImage(m_rose.size(), QImage::Format_ARGB32_Premultiplied);
    m_cover.setDevicePixelRatio(m_dpr);
    m_cover.fill(Qt::transparent);
    {
        QPainter p(&m_cover);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(c);
        p.rotate(turn);
        p.translate(-c);
        p.drawImage(QPointF(0, 0), m_rose);
        p.resetTransform();
        p.drawImage(QPointF(0, 0), m_overlay);
    }
    // Outside the disc the frame is the sphere under the cover; drawHorizon writes the disc.
    m_frame.fill(Qt::transparent);
    {
        QPainter p(&m_frame);
        p.drawImage(QPointF(0, 0), m_background);
        p.drawImage(QPointF(0, 0), m_cover);
    }
    m_coverValid = true;
}

// The clipped horizon group of one picture into the frame's disc: sky and ground, the horizon
// line and its glow, and the reference marks, all turned by the roll, then the cover over them.
void Painter::drawHorizon(double roll, double pitch) {
    const double dpr = m_dpr;
    const int side = m_side;
    const double h = m_size;

    // 1. The colours along the turned frame's vertical axis, kProfileSteps samples per pixel.
    const double y = horizonY(pitch, h);
    const double yDev = y * dpr;
    const bool lineShown = y >= 0 && y <= h;
    const double lineHalf = 0.9 * dpr; // the line is 1.8 px wide
    const double lineAlpha = double(0xE0) / 255.0;
    const auto lerpRgb = [](QRgb a, QRgb b, double t) {
        return std::array<double, 3>{qRed(a) + (qRed(b) - qRed(a)) * t, qGreen(a) + (qGreen(b) - qGreen(a)) * t,
                                     qBlue(a) + (qBlue(b) - qBlue(a)) * t};
    };
    const auto lerpFloat = [](float a, float b, double t) { return double(a) + (double(b) - double(a)) * t; };
    for (size_t k = 0; k < m_profile.size(); ++k) {
        const double v = kProfileStart + double(k) / kProfileSteps;
        const double d = v - yDev;
        const std::array<double, 3> sky = sampleRows(m_skyColumn, v, lerpRgb);
        const std::array<double, 3> ground = sampleRows(m_groundColumn, v, lerpRgb);
        // The part of this pixel row above the horizon is sky.
        const double skyShare = y < 0 ? 0.0 : y > h ? 1.0 : std::clamp(0.5 - d, 0.0, 1.0);
        std::array<double, 3> rgb;
        for (int i = 0; i < 3; ++i)
            rgb[size_t(i)] = sky[size_t(i)] * skyShare + ground[size_t(i)] * (1 - skyShare);
        if (lineShown) {
            const double line =
                lineAlpha * std::clamp(std::min(d + 0.5, lineHalf) - std::max(d - 0.5, -lineHalf), 0.0, 1.0);
            const double glowAt = d + kGlowHalf * dpr;
            const double glow =
                glowAt < 0 || glowAt > double(m_glowColumn.size()) ? 0.0 : sampleRows(m_glowColumn, glowAt, lerpFloat);
            for (double &ch : rgb) {
                ch = ch * (1 - line) + 255 * line;
                ch = ch * (1 - glow) + 255 * glow;
            }
        }
        const auto byte = [](double x) { return quint32(std::clamp(int(x + 0.5), 0, 255)); };
        m_profile[k] = 0xFF000000u | (byte(rgb[0]) << 16) | (byte(rgb[1]) << 8) | byte(rgb[2]);
    }

    // 2. Every pixel of the disc: its place in the turned frame, the profile there, the marks over
    // it, the sphere at the disc's soft edge, and the cover on top. Positions in 16.16 fixed point.
    const double theta = -roll * kPi / 180;
    const double cs = std::cos(theta), sn = std::sin(theta);
    const double cx = m_size / 2 * dpr, cy = cx;
    const auto fixed = [](double x) { return qint32(std::lround(x * 65536.0)); };
    const qint32 stepK = fixed(-sn * kProfileSteps); // profile index per pixel to the right
    // The marks are computed from their distance, so they stay as sharp as drawn at any roll: a
    // band 7 px around them is looked at, the rest skips them with two comparisons.
    const double band = 7 * dpr;
    const qint32 stepMx = fixed(cs), stepMy = fixed(-sn);
    const qint32 bandW = fixed(m_markRight - m_markLeft + 2 * band), bandH = fixed(2 * band);
    const double lineReach = 0.75 * dpr + 0.5; // half the 1.5 px width, plus half a pixel of smoothing
    const double diamond = 5 * dpr;
    const double left = m_markLeft, right = m_markRight, markY = m_markY;
    // The reference line (white 0xE0, round caps) and over it the two diamonds (white 0xB0), each
    // with its coverage from the distance to its edge.
    const auto marksOver = [=](quint32 colour, double u, double v) {
        const double du = u - std::clamp(u, left, right), dv = v - markY;
        const double line = std::clamp(lineReach - std::sqrt(du * du + dv * dv), 0.0, 1.0);
        const double l1 = std::min(std::abs(u - left), std::abs(u - right)) + std::abs(dv);
        const double dia = std::clamp((diamond - l1) * (1 / std::sqrt(2.0)) + 0.5, 0.0, 1.0);
        const auto white = [](double a) {
            const quint32 x = quint32(a * 255 + 0.5);
            return (x << 24) | (x << 16) | (x << 8) | x;
        };
        if (line > 0)
            colour = over(white(line * (0xE0 / 255.0)), colour);
        if (dia > 0)
            colour = over(white(dia * (0xB0 / 255.0)), colour);
        return colour;
    };
    const QRgb *profile = m_profile.data();
    const qint32 lastK = qint32(m_profile.size()) - 2;
    const QRgb *background = reinterpret_cast<const QRgb *>(m_background.constBits());
    const QRgb *cover = reinterpret_cast<const QRgb *>(m_cover.constBits());
    QRgb *frame = reinterpret_cast<QRgb *>(m_frame.bits());
    const qsizetype stride = m_frame.bytesPerLine() / 4;
    for (const Run &run : m_discRuns) {
        const double dx = run.x0 + 0.5 - cx, dy = run.y + 0.5 - cy;
        const double u = cx + cs * dx + sn * dy, v = cy - sn * dx + cs * dy;
        qint32 k = fixed((v - kProfileStart) * kProfileSteps);
        qint32 mx = fixed(u - (left - band)), my = fixed(v - (markY - band));
        const quint8 *coverage = &m_disc[size_t(run.y) * size_t(side)];
        const qsizetype row = qsizetype(run.y) * stride;
        for (int x = run.x0; x < run.x1; ++x, k += stepK, mx += stepMx, my += stepMy) {
            const qint32 ki = std::clamp(k >> 16, 0, lastK);
            quint32 colour = mix256(profile[ki + 1], profile[ki], quint32((k >> 8) & 0xff));
            if (quint32(mx) < quint32(bandW) && quint32(my) < quint32(bandH))
                colour = marksOver(colour, mx / 65536.0 + left - band, my / 65536.0 + markY - band);
            const quint32 a = coverage[x];
            if (a != 255)
                colour = mix256(colour, background[row + x], a + (a >> 7));
            const quint32 top = cover[row + x];
            frame[row + x] = top ? over(top, colour) : colour;
        }
    }
}

QPointF Painter::paint(QPainter &p, double size, const Inputs &in, int rotation) {
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    ensureLayers(size, dpr);
    const double w = size;
    const QPointF c(w / 2, w / 2);

    // 1-7 and the bezel ring of 9 into the kept frame: the rose and the overlay change only with
    // the device heading, the disc with every picture.
    const double roseTurn = -in.deviceHeading + rotation;
    if (!m_coverValid || roseTurn != m_roseTurn)
        turnRose(roseTurn);
    drawHorizon(in.roll, in.pitch);

    // Smooth pixmap transformation would take even an unturned image down the slow path of the
    // raster engine, which splits it into spans and hands them to worker threads; the frame is
    // laid down pixel for pixel.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(0, 0), m_frame);

    // 8. The aircraft relative to home, in the rose's frame. The sprites below are turned with
    // smoothing but without anti-aliased edges: their borders are transparent, and a hard-edged
    // turned rectangle is one span per row, small enough for the raster engine to keep on this
    // thread.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPointF plane;
    if (in.aircraft && in.home) {
        plane = planeOffset(in, w);
        static const QPainterPath body = planeArrow(8);
        p.save();
        p.translate(c);
        p.rotate(roseTurn);
        p.translate(plane);
        p.rotate(in.yaw);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawImage(QPointF(-20, -20), m_planeGlow);
        p.setRenderHint(QPainter::Antialiasing, true);
        QLinearGradient fill(QPointF(0, -10), QPointF(0, 10));
        fill.setColorAt(0, argb(0xFFFFC864));
        fill.setColorAt(1, argb(0xFFFF9632));
        p.setBrush(fill);
        p.setPen(QPen(argb(0xCCFFFFFF), 1.0));
        p.drawPath(body);
        p.restore();
    }

    // 9. The yaw mark, measured clockwise from 3 o'clock.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(c);
    p.rotate(in.yaw);
    p.drawImage(m_yawMarkCorner, m_yawMark);
    p.restore();
    return plane;
}

} // namespace attitude
