/*
 * Estimates whole seconds left, rejecting non-finite input first because NaN would slip past the
 * range comparisons.
 */
#include "battery_util.h"

#include <algorithm>
#include <cmath>

std::optional<int> BatteryUtil::remainingSeconds(double capacityMah, double consumedMah, double currentA) {
    if (!std::isfinite(capacityMah) || !std::isfinite(consumedMah) || !std::isfinite(currentA))
        return std::nullopt;
    if (capacityMah <= 0 || currentA < kMinCurrentA)
        return std::nullopt;
    // 5000 mAh with 2000 used at 10 A: 3000 / 10000 h, 1080 s.
    const double leftMah = std::max(0.0, capacityMah - std::max(0.0, consumedMah));
    // mAh / (A * 1000 mA/A) = hours.
    return int(std::lround(leftMah / (currentA * 1000.0) * 3600.0));
}
