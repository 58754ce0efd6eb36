/*
 * Checks the geometry that fits an OSD grid into a given space and converts between screen points
 * and grid cells. canvasSize() works out the scale and keeps it in the object, and the conversions
 * use that stored scale, so it has to be called first. visibleCell() is static and depends only on
 * the cell and the grid.
 */
#include "pages/osd/osd_visualizer.h"

#include <gtest/gtest.h>

namespace {

TEST(OsdVisualizerTest, ScaleFitsTheGridIntoTheSpace) {
    struct Case {
        bool hd;
        QSizeF space;
        double scale;
        QSizeF canvas;
    };
    // The grid gets 95 % of the space, and the tighter direction sets the scale. The plain grid is
    // 720 x 576 at scale 1: for 1000 x 600, 570 / 576 = 0.98958 is below 950 / 720. The HD grid is
    // 600 x 324: there 950 / 600 = 1.58333 is below 570 / 324. An empty or negative space gives
    // scale 0.
    const Case cases[] = {
        {false, {1000, 600}, 0.98958, {712.5, 570}},
        {false, {700, 800}, 0.92361, {665, 532}},
        // HD from both directions: the width limits here, so the whole grid fits.
        {true, {1000, 600}, 1.58333, {950, 513}},
        {true, {2000, 600}, 1.75926, {1055.56, 570}},
        {false, {0, 0}, 0, {0, 0}},
        {true, {0, 500}, 0, {0, 0}},
        {true, {-10, 500}, 0, {0, 0}},
    };
    for (const Case &c : cases) {
        OsdVisualizer v;
        const QSizeF size = v.canvasSize(c.hd, c.space);
        EXPECT_NEAR(v.scale(), c.scale, 1e-4) << c.space.width() << "x" << c.space.height();
        EXPECT_NEAR(size.width(), c.canvas.width(), 0.01);
        EXPECT_NEAR(size.height(), c.canvas.height(), 0.01);
    }
}

TEST(OsdVisualizerTest, PointsToCells) {
    OsdVisualizer v;
    v.canvasSize(false, {1000, 600}); // cell 23.75 x 35.625
    const QSizeF cell = v.cellSize(false);
    EXPECT_NEAR(cell.width(), 23.75, 1e-9);
    struct Case {
        bool hd;
        QPointF point;
        QPoint cell;
    };
    const double cw = cell.width(), ch = cell.height();
    // A point is divided by the cell size, rounded, then clamped to the grid: -0.6 cells rounds to
    // -1 and ends at 0, while 5000 / 23.75 is about 210 and ends at 29. The HD row uses the same
    // stored scale with its own last cell, 49 and 17.
    const Case cases[] = {
        {false, {1.5 * cw, 2.49 * ch}, {2, 2}},
        {false, {0.5 * cw, 0.5 * ch}, {1, 1}}, // halves away from zero
        {false, {-3, 0}, {0, 0}},
        {false, {-0.6 * cw, -40 * ch}, {0, 0}},
        {false, {5000, 5000}, {29, 15}},
        {true, {5000, 5000}, {49, 17}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(v.toOsdLocation(c.point, c.hd), c.cell) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(v.toScreenPoint({2, 3}, false), QPointF(2 * cw, 3 * ch));
    EXPECT_EQ(v.toScreenPoint({45, 1}, false), QPointF(45 * cw, ch)); // not clamped
}

TEST(OsdVisualizerTest, ZeroScaleNeverDivides) {
    OsdVisualizer v;
    v.canvasSize(true, {0, 0});
    EXPECT_EQ(v.toOsdLocation({10, 10}, true), QPoint(0, 0));
    EXPECT_EQ(v.toScreenPoint({3, 3}, true), QPointF(0, 0));
}

TEST(OsdVisualizerTest, StoredCellsBeyondTheGridAreShownAtItsEdge) {
    EXPECT_EQ(OsdVisualizer::visibleCell({45, 1}, false), QPoint(29, 1));
    EXPECT_EQ(OsdVisualizer::visibleCell({45, 1}, true), QPoint(45, 1));
    EXPECT_EQ(OsdVisualizer::visibleCell({-2, 20}, true), QPoint(0, 17));
}

} // namespace
