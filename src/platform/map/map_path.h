#pragma once

#include "map_geometry.h"

#include <QPolygonF>
#include <QRectF>

#include <array>
#include <cstdint>
#include <vector>

namespace sv::map {

// A long line (a flown track of 100,000 points and more) kept ready for drawing: points are
// projected once when added, and for every integer zoom level the line keeps the few points that
// change what the eye sees there. Appending is O(levels): it touches only the end of each level.
class MapPath {
public:
    // Deepest level with its own simplification; deeper views draw this one.
    static constexpr int kMaxLevel = 22;
    // At its level no dropped point lies further than this from the drawn line.
    static constexpr double kLevelTolerancePx = 0.5;

    // The level to draw at a fractional zoom: the next whole level up (clamped), whose points keep
    // the line within kLevelTolerancePx at this zoom too.
    static int levelFor(double zoom);

    MapPath();
    void clear();
    void reserve(size_t n);
    void append(GeoPoint p);
    void assign(const std::vector<GeoPoint> &points);
    size_t size() const { return m_world.size(); }
    bool isEmpty() const { return m_world.empty(); }
    const std::vector<GeoPoint> &points() const { return m_geo; }
    const std::vector<WorldPoint> &worldPoints() const { return m_world; }

    // Indices into worldPoints() of the points drawn at integer zoom `level` (clamped to
    // 0..kMaxLevel), in order: the first and the last point always, and every point whose
    // removal would move the line by more than kLevelTolerancePx at that level. Every point left
    // out lies within that distance of the drawn segment that spans it. While generation() stays
    // the same, an append changes only the end of each list: its last entry is replaced or one
    // entry is added after it.
    const std::vector<std::uint32_t> &levelIndices(int level) const;
    // Changes on every append, assign and clear.
    std::uint64_t revision() const { return m_revision; }
    // Changes on assign and clear only (the lists were rebuilt, not extended).
    std::uint64_t generation() const { return m_generation; }

    // One frame's geometry: the screen runs of the line that can be seen in `view` grown by
    // `margin` px. Segments wholly outside are dropped (a run breaks there) and points closer
    // than `tolerance` px to the last kept point are skipped, which no eye can tell apart.
    // `out` is reused between frames to avoid allocations.
    void prepareFrame(const Camera &camera, const QRectF &view, double margin, double tolerance,
                      std::vector<QPolygonF> &out) const;

private:
    // One level's simplification, built as points arrive: from the last fixed point (the anchor)
    // the directions a line may leave in and still pass within the tolerance of every point since
    // form a narrowing cone; the newest point stays the line's provisional end while it lies in
    // that cone and at least as far out as every point it stands for.
    struct Cone {
        bool constrained = false; // some point since the anchor narrows the cone
        bool blocked = false;     // it is empty: the next point fixes the provisional end
        double rx = 0, ry = 0;    // its clockwise edge
        double lx = 0, ly = 0;    // its counter-clockwise edge
        double reach2 = 0;        // squared distance of the furthest point since the anchor
    };
    struct Level {
        std::vector<std::uint32_t> kept;
        double tolerance = 0; // in world units
        Cone cone;
    };
    void extend(Level &level);

    std::vector<WorldPoint> m_world;
    std::vector<GeoPoint> m_geo;
    std::array<Level, kMaxLevel + 1> m_levels;
    std::uint64_t m_revision = 0;
    std::uint64_t m_generation = 0;
};

} // namespace sv::map
