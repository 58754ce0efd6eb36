/*
 * Builds each shape as rows of vertices laid across a stroke or around a circle, and ties every
 * row to the one before it with triangles. New rows go at the end of the caller's mesh and their
 * indices count from its current vertex total, so several shapes can share one mesh and draw in
 * the order they were appended. Colours are premultiplied once per shape, then scaled per vertex
 * to fade the edges. Dash cutting touches no mesh: it only splits a point list into runs that can
 * be stroked one by one.
 */
#include "map_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv::map {

namespace {
constexpr double kMiterLimit = 4.0; // in half-widths

// All four channels shrink by the same factor, so the colour stays premultiplied; the clamp keeps
// each rounded value within a byte.
MeshVertex vertex(QPointF p, QRgb premul, double alpha) {
    const double f = std::clamp(alpha, 0.0, 1.0);
    return {static_cast<float>(p.x()),
            static_cast<float>(p.y()),
            static_cast<unsigned char>(std::lround(qRed(premul) * f)),
            static_cast<unsigned char>(std::lround(qGreen(premul) * f)),
            static_cast<unsigned char>(std::lround(qBlue(premul) * f)),
            static_cast<unsigned char>(std::lround(qAlpha(premul) * f))};
}

// A zero-length vector gives a null point, which the stroke code reads as "no direction here".
QPointF unit(QPointF d) {
    const double len = std::hypot(d.x(), d.y());
    return len > 0 ? d / len : QPointF();
}

bool same(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9; }

// Joins quads between two strips of `across` vertices starting at a and b.
void bridge(Mesh &mesh, std::uint32_t a, std::uint32_t b, int across) {
    for (int k = 0; k + 1 < across; ++k) {
        const std::uint32_t k0 = static_cast<std::uint32_t>(k);
        // Two triangles per quad: four vertices across give three quads, so 18 indices.
        mesh.indices.insert(mesh.indices.end(), {a + k0, a + k0 + 1, b + k0, a + k0 + 1, b + k0 + 1, b + k0});
    }
}
} // namespace

void appendStroke(Mesh &mesh, const QPointF *pts, std::size_t n, double width, QRgb color, const QPointF *before,
                  const QPointF *after, bool flatEnds, bool softEdges) {
    if (n == 0 || width <= 0)
        return;
    // The distinct points of the piece, with the outside neighbours at either end.
    std::vector<QPointF> p;
    p.reserve(n + 2);
    if (before)
        p.push_back(*before);
    const std::size_t first = p.size();
    // The first own point is taken even if it equals `before`, so `first` surely indexes it.
    for (std::size_t i = 0; i < n; ++i)
        if (p.size() == first || !same(p.back(), pts[i]))
            p.push_back(pts[i]);
    const std::size_t last = p.size() - 1; // the piece's end
    if (after && !same(p.back(), *after))
        p.push_back(*after);
    if (last == first)
        return; // a single point draws nothing

    const QRgb premul = qPremultiply(color);
    const double half = width / 2.0;
    // The soft pixel straddles the true edge: width 3 puts full colour out to 1 px and fades to
    // nothing at 2 px. Below 1 px the line fades instead of thinning further, through coreAlpha.
    const double inner = std::max(half - 0.5, 0.0), outer = half + 0.5;
    const double coreAlpha = std::min(width, 1.0);
    const double softOffsets[4] = {-outer, -inner, inner, outer};
    const double softAlphas[4] = {0.0, coreAlpha, coreAlpha, 0.0};
    const double hardOffsets[2] = {-half, half};
    const double hardAlphas[2] = {1.0, 1.0};
    const int across = softEdges ? 4 : 2;
    const double *offsets = softEdges ? softOffsets : hardOffsets;
    const double *alphas = softEdges ? softAlphas : hardAlphas;

    std::uint32_t previous = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const QPointF in = i > 0 ? unit(p[i] - p[i - 1]) : QPointF();
        const QPointF out = i + 1 < p.size() ? unit(p[i + 1] - p[i]) : QPointF();
        const QPointF dir = in.isNull() ? out : in;
        if (dir.isNull())
            return;
        QPointF normal(-dir.y(), dir.x());
        double scale = 1.0;
        QPointF at = p[i];
        if (!in.isNull() && !out.isNull()) {
            const QPointF n0(-in.y(), in.x()), n1(-out.y(), out.x());
            // On an exact reversal the two normals cancel and this is null; the row then keeps the
            // incoming segment's normal at scale 1.
            const QPointF m = unit(n0 + n1);
            if (!m.isNull()) {
                const double cosHalf = m.x() * n0.x() + m.y() * n0.y();
                normal = m;
                // Dividing by the cosine of half the turn keeps both sides parallel to their
                // segments: a 90 degree turn gives 1 / 0.707, about 1.41.
                scale = std::min(1.0 / std::max(cosHalf, 1e-6), kMiterLimit);
            }
        } else if (!flatEnds) {
            at += (in.isNull() ? -out : in) * half; // a square cap, backwards at the start
        }
        const std::uint32_t base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int k = 0; k < across; ++k)
            mesh.vertices.push_back(vertex(at + normal * (offsets[k] * scale), premul, alphas[k]));
        // The outside neighbours only steer the joins; no triangles are built towards them.
        if (i > first)
            bridge(mesh, previous, base, across);
        previous = base;
    }
}

void appendCircle(Mesh &mesh, double radius, QRgb fill, double borderWidth, QRgb border) {
    if (radius <= 0)
        return;
    const double outerMost = radius + std::max(borderWidth, 0.0) / 2.0 + 0.5;
    // Steps of about 4 px along the outermost rim: radius 80 with border 2 gives 2 * pi * 81.5 /
    // 4, rounded up to 129.
    const int segments = std::clamp(static_cast<int>(std::ceil(2 * std::numbers::pi * outerMost / 4.0)), 16, 512);
    auto ring = [&](const double *radii, const double *alphas, int count, QRgb color) {
        const QRgb premul = qPremultiply(color);
        std::uint32_t previous = 0;
        for (int r = 0; r < count; ++r) {
            const std::uint32_t base = static_cast<std::uint32_t>(mesh.vertices.size());
            // The last vertex repeats the first angle, which closes the ring without wrapping
            // indices.
            for (int s = 0; s <= segments; ++s) {
                const double a = 2 * std::numbers::pi * s / segments;
                // Radii below zero collapse onto the centre rather than flipping to the far side.
                const double rad = std::max(radii[r], 0.0);
                mesh.vertices.push_back(vertex({rad * std::cos(a), rad * std::sin(a)}, premul, alphas[r]));
            }
            if (r > 0)
                bridge(mesh, previous, base, segments + 1);
            previous = base;
        }
    };
    // Rings are bridged along the rim (segments + 1 vertices each), so each pair of rings is a band.
    if (qAlpha(fill) > 0) {
        const double radii[3] = {0.0, radius - 0.5, radius + 0.5};
        const double alphas[3] = {1.0, 1.0, 0.0};
        ring(radii, alphas, 3, fill);
    }
    if (borderWidth > 0 && qAlpha(border) > 0) {
        const double h = borderWidth / 2.0;
        const double core = std::min(borderWidth, 1.0);
        const double radii[4] = {radius - h - 0.5, radius - h + 0.5, radius + h - 0.5, radius + h + 0.5};
        const double alphas[4] = {0.0, core, core, 0.0};
        ring(radii, alphas, 4, border);
    }
}

std::vector<std::vector<QPointF>> dashRuns(const std::vector<QPointF> &line, const QList<double> &laid) {
    std::vector<std::vector<QPointF>> out;
    if (line.size() < 2)
        return out;
    double total = 0;
    for (double v : laid)
        total += v;
    // A pattern without length would never use up a segment in the loop below, so the line stays
    // whole.
    if (laid.isEmpty() || total <= 0) {
        out.push_back(line);
        return out;
    }
    qsizetype part = 0;
    double left = laid[0]; // of the current part
    bool on = true;
    std::vector<QPointF> run{line.front()};
    for (std::size_t i = 1; i < line.size(); ++i) {
        QPointF from = line[i - 1];
        const QPointF to = line[i];
        double seg = std::hypot(to.x() - from.x(), to.y() - from.y());
        while (seg > left) {
            const QPointF cut = from + (to - from) * (left / seg);
            if (on) {
                run.push_back(cut);
                out.push_back(std::move(run));
                run.clear();
            } else {
                run = {cut};
            }
            seg -= left;
            from = cut;
            // Flips apart from the pattern index, so a pattern of odd length swaps dashes and gaps
            // on each pass.
            on = !on;
            part = (part + 1) % laid.size();
            left = laid[part];
        }
        left -= seg;
        // Keeps the corner inside a dash that bends.
        if (on)
            run.push_back(to);
    }
    if (on && run.size() >= 2)
        out.push_back(std::move(run));
    return out;
}

} // namespace sv::map
