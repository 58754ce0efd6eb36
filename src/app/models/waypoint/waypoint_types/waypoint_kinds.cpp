/*
 * Supplies the translated description of each mission item kind and the one parameter getter that
 * differs from the stored slot. Descriptions are looked up at each call and not stored in the
 * item.
 */
#include "waypoint_kinds.h"

#include "translations/app_translations.h"

#include <algorithm>

QString NormalWaypoint::getDescription() const {
    return AppTranslations::tr(QStringLiteral("mission.waypoint.type.normal.desc"));
}
QString LoiterTimeWaypoint::getDescription() const {
    return AppTranslations::tr(QStringLiteral("mission.waypoint.type.loiter.desc"));
}
QString RTLWaypoint::getDescription() const {
    return AppTranslations::tr(QStringLiteral("mission.waypoint.type.rtl.desc"));
}
QString LandWaypoint::getDescription() const {
    return AppTranslations::tr(QStringLiteral("mission.waypoint.type.land.desc"));
}
QString LoiterToAltWaypoint::getDescription() const {
    return AppTranslations::tr(QStringLiteral("mission.waypoint.type.loiter_to_alt.desc"));
}
QString VTOLTakeoffWaypoint::getDescription() const {
    return AppTranslations::tr(QStringLiteral("mission.waypoint.type.vtol_takeoff.desc"));
}
QString VTOLLandWaypoint::getDescription() const {
    return AppTranslations::tr(QStringLiteral("mission.waypoint.type.vtol_land.desc"));
}

// Limits what is sent without touching the item: -1 goes out as 0 and 7 as 4, while 2.5 stays 2.5.
double VTOLTakeoffWaypoint::getParam2() const {
    // std::clamp keeps a NaN as it is; the vehicle then uses its default.
    return std::clamp(transitionHeading(), 0.0, 4.0);
}
