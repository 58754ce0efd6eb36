#pragma once

#include <QStringList>

#include <array>

// The configuration check and the calibration summary of the compass page, over the settings the
// page mirrors from the parameters.
namespace CompassChecks {

struct Slot {
    bool enabled = false;
    // The slot's parameters are listed (always true for the first slot).
    bool listed = false;
    int offsetX = 0, offsetY = 0, offsetZ = 0;
    // Offsets of all zero mean the compass was never calibrated.
    bool calibrated() const { return offsetX != 0 || offsetY != 0 || offsetZ != 0; }
    // Enabled and listed: the compass takes part.
    bool inUse() const { return enabled && listed; }
};

struct Settings {
    std::array<Slot, 3> compasses;
    bool primaryListed = false;
    int primary = 0; // slot number
    bool compass1External = false;
    int compass1Orientation = 0;
};

// Translated texts of what is wrong, in a fixed order: no compass enabled, the primary compass not
// in use, then each compass in use that was never calibrated.
QStringList configurationIssues(const Settings &settings);

struct CalibrationSummary {
    // A slot that is not listed counts as healthy.
    bool compass1Healthy = false, compass2Healthy = false, compass3Healthy = false;
    int totalCompasses = 0, healthyCompasses = 0;
};
CalibrationSummary calibrationSummary(const Settings &settings);

} // namespace CompassChecks
