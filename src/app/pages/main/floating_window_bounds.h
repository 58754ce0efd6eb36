#pragma once

#include <QPointF>

#include <algorithm>
#include <cmath>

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

// Where a window opens: clear of the flight screen's status bar (MainContent.qml's layout: a bar
// 48 high across the top, or a column of 35 % of the width at one side), so it never covers the
// bar's values.
constexpr double kStatusBarHeight = 48;
constexpr double kStatusColumnShare = 0.35;
constexpr double kOpeningMargin = 20;

inline QPointF openingPosition(bool verticalBar, bool barOnLeft, double areaWidth) {
    if (!verticalBar)
        return {kOpeningMargin, kStatusBarHeight + kOpeningMargin};
    if (barOnLeft)
        return {std::round(areaWidth * kStatusColumnShare) + kOpeningMargin, kOpeningMargin};
    return {kOpeningMargin, kOpeningMargin};
}

} // namespace floating_window
