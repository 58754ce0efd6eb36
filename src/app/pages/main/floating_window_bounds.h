#pragma once

#include <QPointF>

#include <algorithm>

// Where a floating window over the flight screen may be dragged: its header (whole height, at
// least kKeepVisible pixels of its width) stays inside the area, so the window can always be
// grabbed again and closed. An area not laid out yet (zero size) bounds nothing.
namespace floating_window {

constexpr double kHeaderHeight = 32;
constexpr double kKeepVisible = 48;

inline QPointF keepHeaderReachable(QPointF p, double windowWidth, double areaWidth, double areaHeight) {
    if (areaWidth <= 0 || areaHeight <= 0)
        return p;
    const double keep = std::min(kKeepVisible, windowWidth);
    p.setX(std::clamp(p.x(), keep - windowWidth, std::max(keep - windowWidth, areaWidth - keep)));
    p.setY(std::clamp(p.y(), 0.0, std::max(0.0, areaHeight - kHeaderHeight)));
    return p;
}

} // namespace floating_window
