/*
 * Gives the flat mission item its comparison, texts and checks, and converts whole missions to
 * altitudes above home. Several answers rest on one question, whether the command carries a
 * position, which is looked up in the MAVLink dialect with return-to-launch added by hand. It
 * decides whether the coordinates are judged as a place on the map, which limits apply before
 * upload, and whether x, y and z can be listed as raw parameters. For a stored form,
 * missionHomeAltitude reads the home altitude from a mission, and toAboveHome takes such a value
 * and returns new items or a reason for refusing.
 */
#include "waypoint.h"

#include "mavlink/commands.h"

#include <QVariantMap>

#include <cmath>
#include <limits>

namespace {
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

QString Waypoint::toString() const {
    // Ten significant digits are asked for because the default of six would cut 47.1234567 to
    // 47.1235.
    const QString pos =
        QStringLiteral("(%1, %2)")
            .arg(QString::number(position.latitude(), 'g', 10), QString::number(position.longitude(), 'g', 10));
    return QStringLiteral("Waypoint{seq: ") + QString::number(seq) + QStringLiteral(", position: ") + pos +
           QStringLiteral(", altitude: ") + QString::number(altitude) + QStringLiteral(", command: ") +
           QString::number(command) + QStringLiteral(", param1: ") + QString::number(param1) +
           QStringLiteral(", param2: ") + QString::number(param2) + QStringLiteral(", param3: ") +
           QString::number(param3) + QStringLiteral(", param4: ") + QString::number(param4) +
           QStringLiteral(", current: ") + boolText(current) + QStringLiteral(", autocontinue: ") +
           boolText(autocontinue) + QStringLiteral("}");
}

// Numbers are compared exactly, so an item with a NaN altitude or parameter is not equal even to
// itself. The frame counts here but is absent from toString(), so two unequal items can print the
// same text.
bool Waypoint::operator==(const Waypoint &o) const {
    return seq == o.seq && position == o.position && altitude == o.altitude && command == o.command &&
           param1 == o.param1 && param2 == o.param2 && param3 == o.param3 && param4 == o.param4 &&
           current == o.current && autocontinue == o.autocontinue && frame == o.frame;
}

namespace {
constexpr int kFrameGlobalInt = 5;      // MAV_FRAME_GLOBAL_INT
constexpr int kFrameRelativeAltInt = 6; // MAV_FRAME_GLOBAL_RELATIVE_ALT_INT
constexpr int kFrameTerrainAltInt = 11; // MAV_FRAME_GLOBAL_TERRAIN_ALT_INT
constexpr int kFirstNavCommand = 16;    // MAV_CMD_NAV_WAYPOINT
constexpr int kLastNavCommand = 95;     // MAV_CMD_NAV_LAST

bool isSeaLevelFrame(int frame) { return frame == Waypoint::kFrameGlobal || frame == kFrameGlobalInt; }
bool isAboveHomeFrame(int frame) { return frame == Waypoint::kFrameRelativeAlt || frame == kFrameRelativeAltInt; }
bool isTerrainFrame(int frame) { return frame == Waypoint::kFrameTerrainAlt || frame == kFrameTerrainAltInt; }
} // namespace

std::optional<double> missionHomeAltitude(const std::vector<Waypoint> &mission) {
    // The home item is found by its seq, not by its place in the vector, and the first one with
    // seq 0 decides. An empty mission gives none.
    for (const Waypoint &w : mission)
        if (w.seq == 0)
            return isSeaLevelFrame(w.frame) ? std::optional<double>(w.altitude) : std::nullopt;
    return std::nullopt;
}

AboveHomeMission toAboveHome(const std::vector<Waypoint> &mission, std::optional<double> homeAltitude) {
    AboveHomeMission out;
    out.items.reserve(mission.size());
    // Each item is taken by value, so the caller's mission stays as it was.
    for (Waypoint w : mission) {
        if (w.command >= kFirstNavCommand && w.command <= kLastNavCommand) {
            if (isTerrainFrame(w.frame)) {
                out.refusal = QStringLiteral("item %1 is %2 m above terrain; it cannot be kept above home")
                                  .arg(w.seq)
                                  .arg(w.altitude);
                // Items converted so far are dropped, so a refusal never comes with part of a
                // mission.
                out.items.clear();
                return out;
            }
            if (!isAboveHomeFrame(w.frame) && isSeaLevelFrame(w.frame)) {
                // Asks whether a value is present, not whether it is zero: a home at 0 m is known
                // and passes.
                if (!homeAltitude) {
                    out.refusal = QStringLiteral("item %1 is %2 m above sea level and the home altitude is unknown")
                                      .arg(w.seq)
                                      .arg(w.altitude);
                    out.items.clear();
                    return out;
                }
                // With home at 412.5 m, an item at 450 m becomes 37.5 m above home.
                w.altitude -= *homeAltitude;
            }
            // Frame 6 becomes 3 here as well, with its altitude unchanged.
            w.frame = Waypoint::kFrameRelativeAlt;
        }
        out.items.push_back(w);
    }
    return out;
}

namespace {
constexpr int kRtlCommand = 20; // MAV_CMD_NAV_RETURN_TO_LAUNCH

const mavlink::CommandInfo *commandInfo(int command) {
    // The range is checked before the cast because a larger number would wrap: 65552 would become
    // 16 and be looked up as a waypoint command.
    return command >= 0 && command <= 0xFFFF ? mavlink::findCommand(uint16_t(command)) : nullptr;
}

// The limit itself is in range, so a latitude of 90 or -90 passes.
bool inRange(double value, double limit) { return std::isfinite(value) && std::abs(value) <= limit; }

QString numberText(double v) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    return QString::number(v, 'g', 7);
}
} // namespace

bool Waypoint::carriesPosition() const {
    // Answered before the lookup, so it holds whatever the dialect says about this command.
    if (command == kRtlCommand)
        return true;
    const mavlink::CommandInfo *info = commandInfo(command);
    return info && info->hasLocation;
}

Waypoint::Place Waypoint::place() const {
    // Has to come before the range check; otherwise plain numbers in x and y of a command without
    // a position could be reported as a bad place.
    if (!carriesPosition())
        return Place::none;
    const double lat = position.latitude();
    const double lon = position.longitude();
    return inRange(lat, 90) && inRange(lon, 180) ? Place::valid : Place::bad;
}

std::optional<Waypoint::Fault> Waypoint::uploadFault() const {
    const bool positioned = carriesPosition();
    // Without a position, x and y are plain numbers sent as value times 10^7 in an int32.
    const double maxOther = double(std::numeric_limits<int32_t>::max()) / 1e7;
    const double lat = position.latitude();
    const double lon = position.longitude();
    // The wire limit is 214.7483647, so without a position an x of 200 passes and 215 is a fault.
    // Latitude is tested first, so when both values are wrong only the latitude is reported.
    if (!inRange(lat, positioned ? 90 : maxOther))
        return Fault{false, lat};
    if (!inRange(lon, positioned ? 180 : maxOther))
        return Fault{true, lon};
    return std::nullopt;
}

QString Waypoint::commandName() const {
    const mavlink::CommandInfo *info = commandInfo(command);
    if (!info)
        return QString::number(command);
    // The length is passed along, so the text need not end in a null character.
    QString name = QString::fromLatin1(info->name.data(), qsizetype(info->name.size()));
    if (name.startsWith(QLatin1String("MAV_CMD_")))
        name.remove(0, 8);
    return name;
}

QVariantList Waypoint::rawParameters() const {
    const mavlink::CommandInfo *info = commandInfo(command);
    // The values stand in MAVLink order, so index i is parameter i + 1: latitude is 5, longitude
    // 6, altitude 7.
    const double values[7] = {param1, param2, param3, param4, position.latitude(), position.longitude(), altitude};
    QVariantList out;
    for (int i = 0; i < 7; ++i) {
        // A command the dialect does not know has empty labels throughout, so it lists param1 to
        // param4 and nothing for x, y and z.
        const std::string_view label = info ? info->paramLabels[size_t(i)] : std::string_view();
        if (i >= 4 && (carriesPosition() || label.empty()))
            continue; // a position is shown as such; unnamed x, y, z carry nothing
        // The parameter number is stored with each entry because skipped ones shift the list: when
        // only z is named, parameter 7 is the fifth entry.
        out.append(QVariantMap{
            {QStringLiteral("label"), label.empty() ? QStringLiteral("param%1").arg(i + 1)
                                                    : QString::fromLatin1(label.data(), qsizetype(label.size()))},
            {QStringLiteral("value"), numberText(values[i])},
            {QStringLiteral("index"), i + 1}});
    }
    return out;
}
