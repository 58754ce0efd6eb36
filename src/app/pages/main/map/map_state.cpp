/*
 * Defines the setters of the recorded map state, each line tying a field to its change signal;
 * deciding when to record is left to the map's controller.
 */
#include "map_state.h"

SV_OBSERVABLE_SETTER(MapState, setMapController, m_mapController, QObject *, mapControllerChanged)
SV_OBSERVABLE_SETTER(MapState, setCenter, m_center, const QGeoCoordinate &, centerChanged)
SV_OBSERVABLE_SETTER(MapState, setZoom, m_zoom, double, zoomChanged)
SV_OBSERVABLE_SETTER(MapState, setHomePosition, m_homePosition, const QGeoCoordinate &, homePositionChanged)
SV_OBSERVABLE_SETTER(MapState, setInitialPositionSet, m_initialPositionSet, bool, initialPositionSetChanged)
SV_OBSERVABLE_SETTER(MapState, setFollowAircraft, m_followAircraft, bool, followAircraftChanged)
