// A flown track as a plane leaves it: climb-out, a survey in rows, loiters drifting in the wind,
// legs between waypoints and back home, over and over, with GPS jitter, every turn flown at a
// bank-limited rate. Used wherever a long realistic track is needed (tests, benchmarks).
#pragma once

#include "map/map_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace sv::test {

// `n` fixes of a two-hour flight (n/7200 a second) around `home`; the same seed, the same track.
inline std::vector<map::GeoPoint> twoHourFlight(int n, map::GeoPoint home, unsigned seed = 7) {
    std::vector<map::GeoPoint> out;
    if (n <= 0)
        return out;
    out.reserve(size_t(n));
    std::mt19937 rng(seed);
    std::normal_distribution<double> jitter(0.0, 0.35);
    std::uniform_real_distribution<double> spread(-1.0, 1.0);

    const double dt = 7200.0 / n;
    const double airspeed = 30.0;                            // m/s
    const double maxTurn = 9.81 * std::tan(0.61) / airspeed; // rad/s at 35° of bank: 130 m radius
    const double windE = 2.0, windN = -1.0;                  // m/s
    const double mPerDegLat = 111320.0;
    const double mPerDegLon = 111320.0 * std::cos(home.lat * std::numbers::pi / 180.0);

    // What the plane is doing: flying to a point, or circling one for a number of turns.
    struct Leg {
        double e, n;
        double radius = 0; // 0: fly to (e, n); else loiter around it
        double turns = 0;
    };
    auto sortie = [&](int k) {
        std::vector<Leg> legs;
        const double se = 1500 + 600 * spread(rng), sn = 1200 + 600 * spread(rng);
        legs.push_back({0, 500});
        for (int row = 0; row < 8; ++row) { // a survey: eight rows 200 m apart, 1200 m long
            const double n0 = sn + 200.0 * row;
            legs.push_back({row % 2 ? se + 1200 : se, n0});
            legs.push_back({row % 2 ? se : se + 1200, n0});
        }
        legs.push_back({3000 + 400 * spread(rng), -500 + 400 * spread(rng), 180, 5});
        legs.push_back({-1500.0 - 300.0 * k, 2500 + 500 * spread(rng)});
        legs.push_back({-2500, -1000 + 500 * spread(rng)});
        legs.push_back({0, 0, 150, 3});
        return legs;
    };

    double e = 0, north = 0, heading = 0; // heading: radians clockwise from north
    double gpsE = 0, gpsN = 0;            // slowly wandering GPS error
    std::vector<Leg> legs;
    size_t leg = 0;
    int sortieCount = 0;
    double circled = 0;
    while (int(out.size()) < n) {
        if (leg >= legs.size()) {
            legs = sortie(sortieCount++);
            leg = 0;
            circled = 0;
        }
        const Leg &l = legs[leg];
        const double de = l.e - e, dn = l.n - north;
        const double dist = std::hypot(de, dn);
        double want;
        if (l.radius == 0) {
            want = std::atan2(de, dn);
            if (dist < 40) {
                ++leg;
                continue;
            }
        } else {
            // Steer onto the circle, clockwise: along the tangent, pulled in or out by the error.
            const double bearingOut = std::atan2(-de, -dn);
            const double err = std::clamp((dist - l.radius) / l.radius, -1.0, 1.0);
            want = bearingOut + std::numbers::pi / 2 + err * std::numbers::pi / 3;
            if (dist < l.radius * 1.3)
                circled += airspeed * dt / (2 * std::numbers::pi * l.radius);
            if (circled >= l.turns) {
                ++leg;
                circled = 0;
                continue;
            }
        }
        double turn = std::remainder(want - heading, 2 * std::numbers::pi);
        turn = std::clamp(turn, -maxTurn * dt, maxTurn * dt);
        heading += turn;
        e += (airspeed * std::sin(heading) + windE) * dt;
        north += (airspeed * std::cos(heading) + windN) * dt;
        gpsE = 0.98 * gpsE + jitter(rng) * 0.2;
        gpsN = 0.98 * gpsN + jitter(rng) * 0.2;
        out.push_back({home.lat + (north + gpsN + jitter(rng) * 0.1) / mPerDegLat,
                       home.lon + (e + gpsE + jitter(rng) * 0.1) / mPerDegLon});
    }
    return out;
}

} // namespace sv::test
