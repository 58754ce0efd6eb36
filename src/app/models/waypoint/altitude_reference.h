#pragma once

#include "models/waypoint/waypoint.h"

#include <QList>
#include <QString>

#include <optional>

// Altitude references (MAVLink frames) for stored forms that keep altitudes above home only,
// such as the saved waypoint sets: an item must never come back under another reference than
// the one it was made in.
class AltitudeReference {
public:
    static bool isAboveHome(int frame) { return frame == 3 || frame == 6; }     // GLOBAL_RELATIVE_ALT(_INT)
    static bool isAboveSeaLevel(int frame) { return frame == 0 || frame == 5; } // GLOBAL(_INT)

    // Turns every item above home: sea-level altitudes lose the home altitude (metres above sea
    // level, as the mission download reports it) and become frame 3; items already above home
    // stay. Returns a translated message naming the first item that cannot be turned (no home
    // altitude known, or a reference such as terrain that has no fixed offset); `items` is then
    // left as it was.
    static std::optional<QString> toAboveHome(QList<Waypoint> &items, std::optional<double> homeAltitude);
};
