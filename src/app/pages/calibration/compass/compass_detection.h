#pragma once

#include "compass_detection_record.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Which compasses the parameter list shows and how their calibration looks, and what the vehicle's
// status texts add to that. Pure functions of their inputs.
namespace CompassDetection {

// The record of one slot, or nothing when the slot's COMPASS_USE or COMPASS_DEV_ID is not listed
// or the device id is 0. A listed value that is not finite throws std::runtime_error.
std::optional<CompassDetectionRecord> detectSlot(int slot, const QHash<QString, double> &values);

// Files a status text "Compass #N: id D, info" on the record of compass N (numbered from 1, the
// records from 0). False when the text names no compass or no record of it.
bool applyStatusText(QList<CompassDetectionRecord> &records, const QString &text);

struct Summary {
    int totalDetected = 0, enabledCount = 0, calibratedCount = 0, externalCount = 0, healthyCount = 0;
    bool detectionComplete = false;
};
// totalDetected is the count the page last published, which the records may have outgrown when a
// detection stopped half way.
Summary summarize(const QList<CompassDetectionRecord> &records, int totalDetected, bool complete);

} // namespace CompassDetection
