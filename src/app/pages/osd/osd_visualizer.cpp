/*
 * Converts between grid cells and positions inside the drawn grid. canvasSize picks the scale and
 * stores it, and the other conversions except visibleCell depend on that value, so it must run
 * first and again after each change of size or mode.
 */
#include "osd_visualizer.h"

#include <algorithm>
#include <cmath>

QSizeF OsdVisualizer::cellSize(bool hd) const {
    const Grid &g = grid(hd);
    return {g.cellWidth * m_scale, g.cellHeight * m_scale};
}

QSizeF OsdVisualizer::canvasSize(bool hd, QSizeF available) {
    const Grid &g = grid(hd);
    const double w = std::max(0.0, available.width());
    const double h = std::max(0.0, available.height());
    // The tighter direction decides, so the cells keep their shape. Taking kFill as 1, 30 x 16
    // cells of 12 x 18 in 720 x 432 allow 2 across but 1.5 down, giving 1.5 and a grid of 540 x
    // 432.
    m_scale = std::min((w * kFill / g.columns) / g.cellWidth, (h * kFill / g.rows) / g.cellHeight);
    if (!std::isfinite(m_scale) || m_scale < 0)
        m_scale = 0;
    return {g.columns * g.cellWidth * m_scale, g.rows * g.cellHeight * m_scale};
}

QPointF OsdVisualizer::toScreenPoint(QPoint cell, bool hd) const {
    const QSizeF c = cellSize(hd);
    return {cell.x() * c.width(), cell.y() * c.height()};
}

// Finds the nearest grid crossing, not the cell under the point: with cells 18 wide, x = 26 gives
// column 1 and x = 27 gives column 2.
QPoint OsdVisualizer::toOsdLocation(QPointF point, bool hd) const {
    const Grid &g = grid(hd);
    const QSizeF c = cellSize(hd);
    if (c.width() <= 0 || c.height() <= 0)
        return {0, 0};
    // std::round rounds halves away from zero.
    const double col = std::round(point.x() / c.width());
    const double row = std::round(point.y() / c.height());
    // Clamped before the conversion to int, so a point far outside the grid cannot overflow.
    return {int(std::clamp(col, 0.0, double(g.columns - 1))), int(std::clamp(row, 0.0, double(g.rows - 1)))};
}

// Needs no scale, so it also works before canvasSize.
QPoint OsdVisualizer::visibleCell(QPoint stored, bool hd) {
    const Grid &g = grid(hd);
    return {std::clamp(stored.x(), 0, g.columns - 1), std::clamp(stored.y(), 0, g.rows - 1)};
}
