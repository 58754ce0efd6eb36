#pragma once

#include <QGeoCoordinate>
#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

// One mission item in its flat form, as it travels between the planner, the database and the
// MAVLink mission transfer. Built with every field set; it has no behaviour besides its text form.
struct Waypoint {
    Q_GADGET
    Q_PROPERTY(int seq MEMBER seq)
    Q_PROPERTY(QGeoCoordinate position MEMBER position)
    Q_PROPERTY(double altitude MEMBER altitude)
    Q_PROPERTY(int command MEMBER command)
    Q_PROPERTY(double param1 MEMBER param1)
    Q_PROPERTY(double param2 MEMBER param2)
    Q_PROPERTY(double param3 MEMBER param3)
    Q_PROPERTY(double param4 MEMBER param4)
    Q_PROPERTY(bool current MEMBER current)
    Q_PROPERTY(bool autocontinue MEMBER autocontinue)
    Q_PROPERTY(int frame MEMBER frame)
    // Derived, for the views: whether the item is drawn and measured (placed), whether it carries
    // a position that is not a valid one (badPosition), its command's name in the dialect and its
    // raw parameters ({label, value} texts).
    Q_PROPERTY(bool placed READ isPlaced)
    Q_PROPERTY(bool carriesPosition READ carriesPosition)
    Q_PROPERTY(bool badPosition READ hasBadPosition)
    Q_PROPERTY(QString commandName READ commandName)
    Q_PROPERTY(QVariantList rawParameters READ rawParameters)

public:
    int seq = 0;                       // position in the mission; 0 is the home item
    QGeoCoordinate position{0.0, 0.0}; // latitude, longitude in degrees
    double altitude = 0;               // metres
    int command = 0;                   // MAVLink command number (MAV_CMD)
    double param1 = 0;
    double param2 = 0;
    double param3 = 0;
    double param4 = 0;
    bool current = false; // the item the vehicle is flying to
    bool autocontinue = false;
    // MAVLink coordinate frame (MAV_FRAME) the altitude is measured in: 0 above mean sea level,
    // 3 above home, 10 above terrain (and their _INT twins 5, 6, 11). Items planned here are above
    // home; a downloaded item keeps the vehicle's frame so its altitude goes back under the same
    // reference.
    int frame = kFrameRelativeAlt;

    static constexpr int kFrameGlobal = 0;      // MAV_FRAME_GLOBAL: altitude above mean sea level
    static constexpr int kFrameRelativeAlt = 3; // MAV_FRAME_GLOBAL_RELATIVE_ALT: above home
    static constexpr int kFrameTerrainAlt = 10; // MAV_FRAME_GLOBAL_TERRAIN_ALT: above terrain

    // Where the item stands on the map. This one rule decides what the flight screen, the planner's
    // route, pins and distances draw and count:
    //  - none: its command carries no position (DO_JUMP, DO_CHANGE_SPEED...; MAVLink's RTL has none
    //    either, but the planner keeps the place it was put at);
    //  - bad: a latitude or longitude that is not finite or out of range (beyond +-90 / +-180);
    //  - valid: everything else.
    enum class Place { none, valid, bad };
    Place place() const;
    bool isPlaced() const { return place() == Place::valid; }
    bool hasBadPosition() const { return place() == Place::bad; }
    // Whether the command's x/y are a latitude and longitude (the dialect's hasLocation, and RTL).
    bool carriesPosition() const;
    // "DO_JUMP" for MAV_CMD_DO_JUMP; the number when the dialect does not know the command.
    QString commandName() const;
    // param1..param4, and param5..7 (x, y, z) of a command without a position when the dialect
    // names them: [{label: "Number", value: "2"}, ...]; a parameter without a name is "param<n>".
    QVariantList rawParameters() const;

    // What keeps the item from going up to the vehicle: a latitude or longitude (x, y) that is not
    // finite or, for a command with a position, out of range; for other commands one that does not
    // fit the wire's degrees times 10^7.
    struct Fault {
        bool longitude = false; // false: the latitude (x)
        double value = 0;
    };
    std::optional<Fault> uploadFault() const;

    // Debug text: "Waypoint{seq: 1, position: (lat, lon), altitude: ..., autocontinue: true}".
    QString toString() const;

    bool operator==(const Waypoint &other) const;
    bool operator!=(const Waypoint &other) const { return !(*this == other); }

    // A new item with the given fields replaced; altitude, command, parameters and frame are
    // copied (an item with another altitude or command is built anew).
    Waypoint copyWith(std::optional<int> newSeq, std::optional<QGeoCoordinate> newPosition = std::nullopt,
                      std::optional<bool> newCurrent = std::nullopt,
                      std::optional<bool> newAutocontinue = std::nullopt) const {
        Waypoint w = *this;
        w.seq = newSeq.value_or(seq);
        w.position = newPosition.value_or(position);
        w.current = newCurrent.value_or(current);
        w.autocontinue = newAutocontinue.value_or(autocontinue);
        return w;
    }
};

Q_DECLARE_METATYPE(Waypoint)

// For a stored form that keeps no frame: a mission with every altitude above home.
struct AboveHomeMission {
    std::vector<Waypoint> items; // empty when refused
    QString refusal;             // why the mission cannot be converted; empty on success
};

// The home altitude above sea level a downloaded mission reports: the altitude of its item 0 when
// that item is in the sea-level frame (ArduPilot sends its home so); none otherwise.
std::optional<double> missionHomeAltitude(const std::vector<Waypoint> &mission);

// Converts the navigation items (MAV_CMD 16..95, whose z is an altitude) of a mission to frame 3:
// sea-level altitudes less `homeAltitude`; above-home ones as they are. Other commands keep their
// fields (their z is no altitude). Refused, with the reason, when an item is above terrain (no
// terrain data here) or a sea-level item needs a home altitude that is not known.
AboveHomeMission toAboveHome(const std::vector<Waypoint> &mission, std::optional<double> homeAltitude);
