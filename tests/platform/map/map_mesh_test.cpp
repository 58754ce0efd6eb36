// Meshes of lines and circles: pieces of a long line meet as the whole line does, dashes keep
// their gaps, and a circle covers its radius.
#include "map/map_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sv::map;

namespace {
std::vector<QPointF> zigzag(int n) {
    std::vector<QPointF> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({i * 10.0, (i % 2) * 7.0 + i * 0.5});
    return pts;
}
bool sameVertex(const MeshVertex &a, const MeshVertex &b) {
    return std::abs(a.x - b.x) < 1e-4 && std::abs(a.y - b.y) < 1e-4 && a.a == b.a;
}
} // namespace

// A long line is built in pieces (an append rebuilds only the last): given the points beyond
// their ends, the pieces give the very vertices the whole line gives.
TEST(MapMesh, PiecesOfALineGiveTheWholeLinesVertices) {
    const std::vector<QPointF> pts = zigzag(9);
    Mesh whole, pieces;
    appendStroke(whole, pts.data(), pts.size(), 3.0, 0xff2196f3);
    appendStroke(pieces, pts.data(), 5, 3.0, 0xff2196f3, nullptr, &pts[5]);
    appendStroke(pieces, pts.data() + 4, 5, 3.0, 0xff2196f3, &pts[3], nullptr);
    ASSERT_EQ(whole.vertices.size(), 9u * 4);
    ASSERT_EQ(pieces.vertices.size(), 10u * 4); // the shared point twice
    for (size_t v = 0; v < 20; ++v)
        EXPECT_TRUE(sameVertex(whole.vertices[v], pieces.vertices[v])) << v;
    for (size_t v = 16; v < 36; ++v)
        EXPECT_TRUE(sameVertex(whole.vertices[v], pieces.vertices[v + 4])) << v;
    EXPECT_EQ(whole.indices.size(), 8u * 18);
}

// A straight stroke: its edges half the width out (plus the soft pixel), its ends square, or
// flat for a dash; a lone or repeated point draws nothing.
TEST(MapMesh, StrokeEdgesAndEnds) {
    const QPointF line[] = {{0, 0}, {100, 0}, {100, 0}};
    Mesh m;
    appendStroke(m, line, 3, 4.0, 0xffff0000);
    ASSERT_EQ(m.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(m.vertices[0].y, -2.5f);
    EXPECT_FLOAT_EQ(m.vertices[1].y, -1.5f);
    EXPECT_EQ(m.vertices[0].a, 0);
    EXPECT_EQ(m.vertices[1].a, 255);
    EXPECT_FLOAT_EQ(m.vertices[0].x, -2.0f);
    EXPECT_FLOAT_EQ(m.vertices[4].x, 102.0f);
    Mesh flat;
    appendStroke(flat, line, 2, 4.0, 0xffff0000, nullptr, nullptr, true);
    EXPECT_FLOAT_EQ(flat.vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(flat.vertices[4].x, 100.0f);
    Mesh none;
    appendStroke(none, line + 1, 2, 4.0, 0xffff0000);
    EXPECT_TRUE(none.isEmpty());
}

TEST(MapMesh, DashesRepeatWithTheirGaps) {
    const std::vector<QPointF> line{{0, 0}, {50, 0}, {50, 40}};
    const auto runs = dashRuns(line, {10.0, 5.0});
    ASSERT_EQ(runs.size(), 6u); // 90 px of 15 px periods
    EXPECT_EQ(runs[0], (std::vector<QPointF>{{0, 0}, {10, 0}}));
    EXPECT_EQ(runs[1], (std::vector<QPointF>{{15, 0}, {25, 0}}));
    EXPECT_EQ(runs[3], (std::vector<QPointF>{{45, 0}, {50, 0}, {50, 5}})); // round the corner
    EXPECT_EQ(runs[5], (std::vector<QPointF>{{50, 25}, {50, 35}}));
}

TEST(MapMesh, CircleCoversItsRadiusWithTheBorderOnTheRim) {
    Mesh m;
    appendCircle(m, 20.0, 0xff0000ff, 2.0, 0xff000000);
    float fillReach = 0, borderReach = 0;
    for (const MeshVertex &v : m.vertices) {
        const float r = std::hypot(v.x, v.y);
        if (v.b > 0)
            fillReach = std::max(fillReach, r);
        else if (v.a > 0)
            borderReach = std::max(borderReach, r);
    }
    EXPECT_NEAR(fillReach, 19.5f, 1e-3);   // opaque to half a pixel inside the rim
    EXPECT_NEAR(borderReach, 20.5f, 1e-3); // the border's opaque core reaches its outer half
    EXPECT_FALSE(m.isEmpty());
}
