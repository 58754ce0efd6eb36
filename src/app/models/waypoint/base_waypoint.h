#pragma once

#include "waypoint.h"

#include <QGeoCoordinate>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class BaseWaypoint;
// Typed mission items are immutable and shared: a change builds a new item, and two handles are
// the same item only when they point at the same object.
using WaypointPtr = std::shared_ptr<const BaseWaypoint>;

// What every kind of mission item carries besides its own parameters.
struct WaypointHeader {
    int64_t seq = 0; // place in the mission, from 0
    QGeoCoordinate position{0.0, 0.0};
    double altitude = 0; // metres, measured in `frame`
    bool current = false;
    bool autocontinue = true;
    // MAVLink altitude reference (MAV_FRAME) the altitude was made in; above home unless the
    // item came from the vehicle with another one.
    int frame = Waypoint::kFrameRelativeAlt;
};

// The typed mission item: one subclass per supported MAVLink navigation command. A kind keeps
// its parameters in the MAVLink slot where they travel (param1..param4), so the parameter
// readers and the per-field copies are shared by every kind; a slot a kind does not use holds 0.
class BaseWaypoint {
public:
    using Slots = std::array<double, 4>;

    virtual ~BaseWaypoint() = default;
    BaseWaypoint(const BaseWaypoint &) = delete;
    BaseWaypoint &operator=(const BaseWaypoint &) = delete;

    int64_t seq() const { return m_header.seq; }
    const QGeoCoordinate &position() const { return m_header.position; }
    double altitude() const { return m_header.altitude; }
    int64_t command() const { return m_command; }
    bool current() const { return m_header.current; }
    bool autocontinue() const { return m_header.autocontinue; }
    int frame() const { return m_header.frame; }
    const WaypointHeader &header() const { return m_header; }

    // The command's parameters as they are sent (param1..param4).
    virtual double getParam1() const { return m_slots[0]; }
    virtual double getParam2() const { return m_slots[1]; }
    virtual double getParam3() const { return m_slots[2]; }
    virtual double getParam4() const { return m_slots[3]; }
    // The kind's description in the current language.
    virtual QString getDescription() const = 0;
    // The same kind with another altitude; everything else copied.
    virtual WaypointPtr copyWithAltitude(double altitude) const = 0;
    // Debug text: "BaseWaypoint{seq: 1, lat: 47.5, lon: 8.25, alt: 120.0, cmd: 16}".
    virtual QString toString() const;

protected:
    BaseWaypoint(int64_t command, const WaypointHeader &header, const Slots &params)
        : m_header(header), m_command(command), m_slots(params) {}
    double slot(int index) const { return m_slots[static_cast<size_t>(index)]; }
    const Slots &paramSlots() const { return m_slots; }

private:
    WaypointHeader m_header;
    int64_t m_command;
    Slots m_slots;
};

// Shared body of the kinds: the command number and the copies. `Derived` is built from a
// header and its slots through its protected slot constructor.
template <typename Derived, int64_t Command>
class WaypointKind : public BaseWaypoint {
public:
    static constexpr int64_t kCommand = Command;

    WaypointPtr copyWithAltitude(double altitude) const override { return copyWithAltitudeAs(altitude); }
    std::shared_ptr<const Derived> copyWithAltitudeAs(double altitude) const {
        WaypointHeader h = header();
        h.altitude = altitude;
        return make(h, paramSlots());
    }

protected:
    WaypointKind(const WaypointHeader &header, const Slots &params) : BaseWaypoint(Command, header, params) {}

    // A copy with one parameter slot (0..3) replaced.
    std::shared_ptr<const Derived> withSlot(int index, double value) const {
        Slots s = paramSlots();
        s[static_cast<size_t>(index)] = value;
        return make(header(), s);
    }

private:
    static std::shared_ptr<const Derived> make(const WaypointHeader &h, const Slots &s) {
        return std::shared_ptr<const Derived>(new Derived(h, s, typename Derived::FromSlots{}));
    }
};
