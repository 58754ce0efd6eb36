#pragma once

#include <QPoint>
#include <QPointF>
#include <QSizeF>

// Geometry of the OSD character grid: analog 30 x 16 cells of 24 x 36 px, HD 50 x 18 cells of
// 12 x 18 px, both at scale 1. canvasSize() sets the scale that fits the grid into a space; the
// other operations use it.
class OsdVisualizer {
public:
    struct Grid {
        int columns;
        int rows;
        double cellWidth;
        double cellHeight;
    };
    static constexpr Grid kAnalog{30, 16, 24, 36};
    static constexpr Grid kHd{50, 18, 12, 18};
    static constexpr const Grid &grid(bool hd) { return hd ? kHd : kAnalog; }
    // The part of the space the grid may fill in each direction.
    static constexpr double kFill = 0.95;

    double scale() const { return m_scale; }
    QSizeF cellSize(bool hd) const;
    // Sets the scale so the whole grid fits into 95 % of the space in both directions (HD included:
    // from the height alone, the right part of an HD grid would be cut off in a narrow space) and
    // returns the grid's size at that scale. An empty space gives scale 0 and size 0 x 0.
    QSizeF canvasSize(bool hd, QSizeF available);
    // Top-left corner of the cell (column, row), not clamped.
    QPointF toScreenPoint(QPoint cell, bool hd) const;
    // The grid crossing nearest to a canvas point (halves away from zero), clamped into the grid.
    // Cell (0, 0) when the scale is 0.
    QPoint toOsdLocation(QPointF point, bool hd) const;
    // The cell an element stored at (x, y) is drawn in: its values clamped into the grid, so an
    // element stored beyond the grid of the current mode stays visible and can be dragged back.
    static QPoint visibleCell(QPoint stored, bool hd);

private:
    double m_scale = 1.0;
};
