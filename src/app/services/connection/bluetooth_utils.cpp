/*
 * Picks a colour by testing thresholds from the strongest down: -65 fails -60, passes -70, gives
 * orange.
 */
#include "bluetooth_utils.h"

QColor BluetoothUtils::getSignalColor(int rssi) {
    if (rssi >= -60)
        return QColor(0xFF4CAF50); // green
    if (rssi >= -70)
        return QColor(0xFFFF9800); // orange
    if (rssi >= -80)
        return QColor(0xFFFFB74D); // orange, 300 shade
    return QColor(0xFFF44336);     // red
}
