#pragma once

// Triangle meshes of the map's lines and circles, in screen pixels, with a one-pixel soft edge
// (vertex alpha) in place of multisampling. Plain data: the view copies it into scene graph
// geometry, tests and benchmarks use it directly.

#include <QList>
#include <QPointF>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace sv::map {

// Laid out as the scene graph's coloured 2D point: position, then premultiplied RGBA.
struct MeshVertex {
    float x, y;
    unsigned char r, g, b, a;
};
static_assert(sizeof(MeshVertex) == 12);

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    void clear() {
        vertices.clear();
        indices.clear();
    }
    bool isEmpty() const { return indices.empty(); }
};

// Appends a stroke of `width` px along pts[0..n). `before` and `after` are the line's points
// just outside this piece (nullptr at a real end): a long line is built in pieces whose joins
// still meet. Joins are mitred (limited to 4 half-widths); a real end is extended by half the
// width (a square cap) unless `flatEnds` (dashes). Repeated points are skipped. Without
// `softEdges` the stroke has no soft pixel along its sides: a third of the triangles, for lines
// so dense that the rasteriser's work matters more than their edges.
void appendStroke(Mesh &mesh, const QPointF *pts, std::size_t n, double width, QRgb color,
                  const QPointF *before = nullptr, const QPointF *after = nullptr, bool flatEnds = false,
                  bool softEdges = true);

// Appends a filled circle about (0, 0) of `radius` px with an optional border of `borderWidth`
// px centred on the rim (the border over the fill).
void appendCircle(Mesh &mesh, double radius, QRgb fill, double borderWidth, QRgb border);

// The dashes of a polyline for a laid-out pattern (on, off, on... px; see dashLayout): each
// dash is a run of its own.
std::vector<std::vector<QPointF>> dashRuns(const std::vector<QPointF> &line, const QList<double> &laid);

} // namespace sv::map
