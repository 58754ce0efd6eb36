#pragma once

#include "utils/location_util.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// The attitude ball's geometry and painting, free of any item so it can be tested and measured.
namespace attitude {

// What one picture of the ball shows. Angles in degrees.
struct Inputs {
    double roll = 0;
    double pitch = 0;
    double yaw = 0;
    double deviceHeading = 0;
    std::optional<LatLng> aircraft;
    std::optional<LatLng> home;
    bool operator==(const Inputs &) const = default;
};

// The side of the ball for the size setting: "large" 180, "small" 120, anything else 150.
double ballSize(const QString &setting);
// Height of the horizon on a canvas h high: pitch folded into [-90, 90]; positive pitch moves it
// down; 180 degrees span the canvas.
double horizonY(double pitch, double h);
// Dashes of the inner ring for a ball of this side.
int dashCount(double size);
// The aircraft symbol's offset from the centre: its bearing from home, its distance capped at
// 150 m reaching 0.4 of the side. None without both positions.
QPointF planeOffset(const Inputs &in, double size);
// The ball's top-left corner after a drag by delta: 16 px from every edge of the area. Where the
// area is too small for that margin, the ball stays at 16 on that axis.
QPointF clampDrag(QPointF position, QPointF delta, QSizeF area, double size);
// 0 in a landscape window, 90 in a portrait (or square) one.
int deviceRotation(double windowWidth, double windowHeight);
// Whether a new picture is needed: attitude moved by more than half a degree, the device heading
// by more than one, a position changed (present versus none included), or the symbol was last
// painted more than half a pixel off the centre on either axis.
bool needsRepaint(const Inputs &painted, QPointF paintedPlane, const Inputs &next);

// Blurs an image in place with a Gaussian of this sigma (premultiplied ARGB).
void blur(QImage &image, double sigma);

// Paints the whole instrument on a size x size canvas at (0, 0). The still layers come from a
// cache made once per size and pixel ratio. Per picture the horizon disc is computed straight
// into a kept frame (one pass over its pixels, no clip path, no per-picture allocation) and the
// frame is laid down with one blit; only the symbol and the yaw mark are drawn by the painter.
// Returns the symbol's offset as painted.
class Painter {
public:
    QPointF paint(QPainter &p, double size, const Inputs &in, int rotation);

private:
    void ensureLayers(double size, qreal dpr);
    void makeHorizonTables(double size, qreal dpr);
    void turnRose(double turn);
    void drawHorizon(double roll, double pitch);

    double m_size = 0;
    qreal m_dpr = 0;
    QImage m_background;     // sphere and highlight
    QImage m_horizonGlow;    // one blurred line across the canvas
    QImage m_rose;           // ticks, glows and labels, north up
    QImage m_planeGlow;      // the blurred symbol outline
    QImage m_yawMark;        // the yaw mark at yaw 0
    QPointF m_yawMarkCorner; // its top-left corner, from the centre
    QImage m_overlay;        // inner rings and spokes, the "H" badge and the outer ring, in one
    QImage m_cover;          // the rose as last turned with the overlay on it: everything above the horizon
    double m_roseTurn = 0;
    bool m_coverValid = false;

    // The horizon disc, in device pixels.
    int m_side = 0;                                // canvas side
    std::vector<QRgb> m_skyColumn, m_groundColumn; // the two gradients, one value per pixel row
    std::vector<float> m_glowColumn;               // the glow line's alpha (0..1), one value per sprite row
    std::vector<quint8> m_disc;                    // coverage of the clipped disc, side x side
    struct Run {
        int y, x0, x1; // pixels x0 <= x < x1 of row y have some coverage
    };
    std::vector<Run> m_discRuns;
    double m_markLeft = 0, m_markRight = 0, m_markY = 0; // the reference marks, turned frame
    std::vector<QRgb> m_profile;                         // the horizon's colours across the turned frame, per picture
    QImage m_frame;                                      // sphere, horizon disc, rose and overlay as last composed
};

} // namespace attitude
