#pragma once

#include <optional>

// The time a battery pack has left at its present draw, the one estimate every protocol uses.
class BatteryUtil {
public:
    // Below this current the draw says nothing about the time left (a parked aircraft, the
    // sensor's noise around zero).
    static constexpr double kMinCurrentA = 0.1;

    // Seconds left: what remains of the capacity, (capacity - consumed) in mAh, at the present
    // current in A. None when the capacity is not known (0 or less) or the current is not
    // measured or near 0; a pack used beyond its capacity has 0 left.
    static std::optional<int> remainingSeconds(double capacityMah, double consumedMah, double currentA);
};
