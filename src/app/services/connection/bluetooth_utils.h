#pragma once

#include <QColor>

// Colour rules for Bluetooth signal strengths on the connection page.
class BluetoothUtils {
public:
    // RSSI in dBm: at least -60 green; -61 to -70 orange; -71 to -80 light orange; below -80 red.
    static QColor getSignalColor(int rssi);
};
