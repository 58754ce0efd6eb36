/*
 * Builds a record for a compass slot from parameter values, adds what the vehicle says in status
 * texts, and counts the results. detectSlot() has to come first, because applyStatusText() only
 * updates records already in the list and creates none. summarize() then reads the finished
 * records without changing them.
 */
#include "compass_detection.h"

#include "compass_slots.h"
#include "compass_utils.h"

#include <cmath>

// The first match decides: disabled wins over any offsets, and all zeros mean not calibrated.
// After that the length of the offset vector counts: (3, 0, 0) gives 3 and is questionable, (300,
// 400, 0) gives 500 and is healthy, (600, 100, 0) gives about 608 and is poor.
QString CompassDetectionRecord::healthOf(bool enabled, int64_t x, int64_t y, int64_t z) {
    if (!enabled)
        return QStringLiteral("disabled");
    if (x == 0 && y == 0 && z == 0)
        return QStringLiteral("not_calibrated");
    // Each factor is widened before multiplying, so large offsets cannot overflow an integer.
    const double m = std::sqrt(double(x) * double(x) + double(y) * double(y) + double(z) * double(z));
    if (m > 600)
        return QStringLiteral("poor_calibration");
    if (m >= 5)
        return QStringLiteral("healthy");
    return QStringLiteral("questionable");
}

namespace CompassDetection {

std::optional<CompassDetectionRecord> detectSlot(int slot, const QHash<QString, double> &values) {
    const CompassParameterReader r{values};
    const QString use = CompassSlots::useName(slot);
    const QString dev = CompassSlots::deviceIdName(slot);
    if (!r.has(use) || !r.has(dev))
        return std::nullopt;
    const int deviceId = r.whole(dev);
    // A device id of 0 counts as an empty slot, just like missing parameters.
    if (deviceId == 0)
        return std::nullopt;
    CompassDetectionRecord rec;
    rec.index = slot;
    rec.name = CompassSlots::displayName(slot);
    rec.deviceId = deviceId;
    // Only the digits are put in upper case, since the prefix is added separately: 43981 becomes
    // "0xABCD".
    rec.deviceIdHex = QStringLiteral("0x") + QString::number(deviceId, 16).toUpper();
    rec.type = CompassDeviceUtils::parseArduPilotDeviceId(deviceId);
    rec.isEnabled = r.flag(use);
    rec.isExternal = r.flag(CompassSlots::externalName(slot));
    rec.orientation = r.whole(CompassSlots::orientationName(slot));
    rec.orientationName = CompassUtils::getOrientationName(rec.orientation);
    rec.offsetX = r.whole(CompassSlots::offsetName(slot, 'X'));
    rec.offsetY = r.whole(CompassSlots::offsetName(slot, 'Y'));
    rec.offsetZ = r.whole(CompassSlots::offsetName(slot, 'Z'));
    rec.isCalibrated = rec.offsetX != 0 || rec.offsetY != 0 || rec.offsetZ != 0;
    rec.offsetMagnitude =
        std::sqrt(double(rec.offsetX) * double(rec.offsetX) + double(rec.offsetY) * double(rec.offsetY) +
                  double(rec.offsetZ) * double(rec.offsetZ));
    // Needs the enabled flag and offsets read above, and the colour on the next line is looked up
    // from its result.
    rec.healthStatus = CompassDetectionRecord::healthOf(rec.isEnabled, rec.offsetX, rec.offsetY, rec.offsetZ);
    rec.healthColor = CompassDeviceUtils::getHealthColor(rec.healthStatus);
    return rec;
}

bool applyStatusText(QList<CompassDetectionRecord> &records, const QString &text) {
    bool filed = false;
    CompassStatusTextParser::parseCompassInfoFromStatusText(
        text, [&records, &filed](int64_t compassNumber, int64_t, const QString &info) {
            for (CompassDetectionRecord &r : records) {
                // The text counts compasses from 1 and the records from 0, so compass 2 belongs to
                // index 1. Without a matching record nothing is stored and the function returns
                // false.
                if (r.index != compassNumber - 1)
                    continue;
                r.hasStatusTextInfo = true;
                r.statusTextInfo = info;
                r.confirmedExternal = info.contains(QLatin1String("external"));
                r.statusTextHealthy = info.contains(QLatin1String("healthy"));
                filed = true;
                return;
            }
        });
    return filed;
}

Summary summarize(const QList<CompassDetectionRecord> &records, int totalDetected, bool complete) {
    Summary s;
    // Taken over from the caller and not derived from the number of records.
    s.totalDetected = totalDetected;
    for (const CompassDetectionRecord &r : records) {
        s.enabledCount += r.isEnabled;
        s.calibratedCount += r.isCalibrated;
        s.externalCount += r.isExternal;
        // A disabled compass is not counted, whatever its offsets, because healthOf() reports it
        // as "disabled".
        s.healthyCount += r.healthStatus == QLatin1String("healthy");
    }
    s.detectionComplete = complete;
    return s;
}

} // namespace CompassDetection
