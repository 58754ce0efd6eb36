#include "map/map_geometry.h"
#include "map/map_path.h"
#include "support/flight_pattern.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace sv::map;

namespace {

// Distance in pixels at `level` from world point p to the segment a-b.
double pixelDistance(WorldPoint p, WorldPoint a, WorldPoint b, int level) {
    const double s = worldSize(level);
    const double px = p.x * s, py = p.y * s, ax = a.x * s, ay = a.y * s, bx = b.x * s, by = b.y * s;
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Checks one level of a path: indices ascend from the first point to the last, and every point
// left out lies within half a pixel of the drawn segment over it. Returns the worst distance.
double checkLevel(const MapPath &path, int level) {
    const std::vector<std::uint32_t> &kept = path.levelIndices(level);
    const std::vector<WorldPoint> &w = path.worldPoints();
    EXPECT_FALSE(kept.empty());
    if (kept.empty())
        return 0;
    EXPECT_EQ(kept.front(), 0u) << "level " << level;
    EXPECT_EQ(kept.back(), w.size() - 1) << "level " << level;
    double worst = 0;
    for (size_t k = 1; k < kept.size(); ++k) {
        EXPECT_LT(kept[k - 1], kept[k]) << "level " << level;
        for (std::uint32_t i = kept[k - 1] + 1; i < kept[k]; ++i)
            worst = std::max(worst, pixelDistance(w[i], w[kept[k - 1]], w[kept[k]], level));
    }
    EXPECT_LE(worst, MapPath::kLevelTolerancePx + 1e-6) << "level " << level;
    return worst;
}

std::vector<GeoPoint> randomWalk(int n, unsigned seed, double stepDeg) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, stepDeg);
    std::vector<GeoPoint> out;
    GeoPoint p{47.4, 8.5};
    for (int i = 0; i < n; ++i) {
        p.lat += step(rng);
        p.lon += step(rng);
        out.push_back(p);
    }
    return out;
}

// A point `px` pixels east and `py` pixels south of `origin` at `level`.
GeoPoint offsetPx(WorldPoint origin, double px, double py, int level) {
    const double s = worldSize(level);
    return unproject({origin.x + px / s, origin.y + py / s});
}

} // namespace

TEST(MapPathLevels, EveryLeftOutPointStaysWithinHalfAPixel) {
    struct Case {
        const char *name;
        std::vector<GeoPoint> points;
    };
    const GeoPoint home{22.5428, 113.9589};
    const Case cases[] = {
        // Fine steps: deep levels keep much, shallow levels little.
        {"random walk, metres", randomWalk(5000, 1, 0.00002)},
        // Kilometre steps: every level sees corners.
        {"random walk, kilometres", randomWalk(3000, 2, 0.01)},
        {"two-hour flight", sv::test::twoHourFlight(100000, home)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MapPath path;
        path.assign(c.points);
        for (int level = 0; level <= MapPath::kMaxLevel; ++level)
            checkLevel(path, level);
    }
}

TEST(MapPathLevels, ALongFlightCostsWhatAFewThousandPointsDo) {
    MapPath path;
    path.assign(sv::test::twoHourFlight(100000, {22.5428, 113.9589}));
    // The whole flight fits a window around level 13..14; even level 16 draws a small share.
    EXPECT_LT(path.levelIndices(13).size(), 3000u);
    EXPECT_LT(path.levelIndices(14).size(), 5000u);
    EXPECT_LT(path.levelIndices(16).size(), 15000u);
    EXPECT_LE(path.levelIndices(0).size(), 3u);
}

TEST(MapPathLevels, KeepsWhatMovesThePixelsAndDropsWhatDoesNot) {
    const int level = 15;
    const WorldPoint origin = project({35.0, 139.0});
    std::vector<GeoPoint> straight, zigzag;
    for (int i = 0; i <= 200; ++i) {
        straight.push_back(offsetPx(origin, i * 3.0, i * 1.0, level));
        zigzag.push_back(offsetPx(origin, i * 10.0, i % 2 ? 1.6 : -1.6, level)); // ±1.6 px at 15
    }

    MapPath path;
    path.assign(straight);
    for (int l : {0, level, MapPath::kMaxLevel})
        EXPECT_EQ(path.levelIndices(l), (std::vector<std::uint32_t>{0, 200})) << "straight at " << l;

    path.assign(zigzag);
    EXPECT_EQ(path.levelIndices(level).size(), zigzag.size()); // every corner moves the line 3 px
    EXPECT_EQ(path.levelIndices(level - 3).size(), 2u);        // there they lie 0.4 px apart

    std::vector<GeoPoint> corners;
    for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})
        corners.push_back(offsetPx(origin, x, y, level));
    std::vector<GeoPoint> dense; // the square walked in 1 px steps
    for (size_t c = 1; c < corners.size(); ++c) {
        const WorldPoint a = project(corners[c - 1]), b = project(corners[c]);
        for (int k = 0; k < 100; ++k)
            dense.push_back(unproject({a.x + (b.x - a.x) * k / 100.0, a.y + (b.y - a.y) * k / 100.0}));
    }
    dense.push_back(corners.back());
    path.assign(dense);
    EXPECT_EQ(path.levelIndices(level), (std::vector<std::uint32_t>{0, 100, 200, 300, 400}));
}

TEST(MapPathLevels, AppendingChangesOnlyTheEndAndMatchesABuildFromScratch) {
    const std::vector<GeoPoint> points = sv::test::twoHourFlight(3000, {-33.9, 151.2}, 3);
    MapPath grown;
    std::vector<std::vector<std::uint32_t>> before(MapPath::kMaxLevel + 1);
    const std::uint64_t generation = grown.generation();
    for (const GeoPoint &p : points) {
        const std::uint64_t revision = grown.revision();
        grown.append(p);
        ASSERT_NE(grown.revision(), revision);
        for (int level = 0; level <= MapPath::kMaxLevel; ++level) {
            const std::vector<std::uint32_t> &now = grown.levelIndices(level);
            std::vector<std::uint32_t> &was = before[size_t(level)];
            // Either the provisional end moved on, or it was fixed and a new end added.
            ASSERT_TRUE(now.size() == was.size() || now.size() == was.size() + 1) << level;
            ASSERT_TRUE(
                std::equal(was.begin(), was.begin() + std::ptrdiff_t(std::max<size_t>(was.size(), 1) - 1), now.begin()))
                << "level " << level << " changed before its end";
            was = now;
        }
    }
    EXPECT_EQ(grown.generation(), generation);

    MapPath built;
    built.assign(points);
    for (int level = 0; level <= MapPath::kMaxLevel; ++level) {
        EXPECT_EQ(grown.levelIndices(level), built.levelIndices(level)) << level;
        checkLevel(grown, level);
    }
}

TEST(MapPathLevels, AssignAndClearRebuildTheLevels) {
    MapPath path;
    EXPECT_TRUE(path.levelIndices(10).empty());
    path.append({10, 10});
    EXPECT_EQ(path.levelIndices(10), (std::vector<std::uint32_t>{0}));
    path.append({10, 10}); // the same place twice is still a first and a last point
    EXPECT_EQ(path.levelIndices(10), (std::vector<std::uint32_t>{0, 1}));
    // Levels out of range are the nearest level.
    EXPECT_EQ(&path.levelIndices(-4), &path.levelIndices(0));
    EXPECT_EQ(&path.levelIndices(40), &path.levelIndices(MapPath::kMaxLevel));

    std::uint64_t revision = path.revision(), generation = path.generation();
    path.assign(randomWalk(500, 9, 0.001));
    EXPECT_NE(path.revision(), revision);
    EXPECT_NE(path.generation(), generation);
    EXPECT_EQ(path.size(), 500u);
    for (int level = 0; level <= MapPath::kMaxLevel; ++level)
        checkLevel(path, level);

    revision = path.revision(), generation = path.generation();
    path.clear();
    EXPECT_NE(path.revision(), revision);
    EXPECT_NE(path.generation(), generation);
    for (int level = 0; level <= MapPath::kMaxLevel; ++level)
        EXPECT_TRUE(path.levelIndices(level).empty());
    path.append({1, 2});
    path.append({3, 4});
    EXPECT_EQ(path.levelIndices(5), (std::vector<std::uint32_t>{0, 1}));
}

TEST(MapPathLevels, AFractionalZoomDrawsTheNextLevelUp) {
    const std::pair<double, int> cases[] = {{-3, 0},     {0, 0},      {0.2, 1},   {13.0, 13},
                                            {13.01, 14}, {13.99, 14}, {22.0, 22}, {25.5, 22}};
    for (auto [zoom, level] : cases)
        EXPECT_EQ(MapPath::levelFor(zoom), level) << zoom;
}
