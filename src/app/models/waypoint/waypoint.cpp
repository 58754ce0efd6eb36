#include "waypoint.h"

namespace {
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

QString Waypoint::toString() const {
    const QString pos = QStringLiteral("(%1, %2)")
                            .arg(QString::number(position.latitude(), 'g', 10),
                                 QString::number(position.longitude(), 'g', 10));
    return QStringLiteral("Waypoint{seq: ") + QString::number(seq) + QStringLiteral(", position: ") + pos +
           QStringLiteral(", altitude: ") + QString::number(altitude) + QStringLiteral(", command: ") +
           QString::number(command) + QStringLiteral(", param1: ") + QString::number(param1) +
           QStringLiteral(", param2: ") + QString::number(param2) + QStringLiteral(", param3: ") +
           QString::number(param3) + QStringLiteral(", param4: ") + QString::number(param4) +
           QStringLiteral(", current: ") + boolText(current) + QStringLiteral(", autocontinue: ") +
           boolText(autocontinue) + QStringLiteral("}");
}

bool Waypoint::operator==(const Waypoint &o) const {
    return seq == o.seq && position == o.position && altitude == o.altitude && command == o.command &&
           param1 == o.param1 && param2 == o.param2 && param3 == o.param3 && param4 == o.param4 &&
           current == o.current && autocontinue == o.autocontinue && frame == o.frame;
}

namespace {
constexpr int kFrameGlobalInt = 5;           // MAV_FRAME_GLOBAL_INT
constexpr int kFrameRelativeAltInt = 6;      // MAV_FRAME_GLOBAL_RELATIVE_ALT_INT
constexpr int kFrameTerrainAltInt = 11;      // MAV_FRAME_GLOBAL_TERRAIN_ALT_INT
constexpr int kFirstNavCommand = 16;         // MAV_CMD_NAV_WAYPOINT
constexpr int kLastNavCommand = 95;          // MAV_CMD_NAV_LAST

bool isSeaLevelFrame(int frame) { return frame == Waypoint::kFrameGlobal || frame == kFrameGlobalInt; }
bool isAboveHomeFrame(int frame) { return frame == Waypoint::kFrameRelativeAlt || frame == kFrameRelativeAltInt; }
bool isTerrainFrame(int frame) { return frame == Waypoint::kFrameTerrainAlt || frame == kFrameTerrainAltInt; }
} // namespace

std::optional<double> missionHomeAltitude(const std::vector<Waypoint> &mission) {
    for (const Waypoint &w : mission)
        if (w.seq == 0)
            return isSeaLevelFrame(w.frame) ? std::optional<double>(w.altitude) : std::nullopt;
    return std::nullopt;
}

AboveHomeMission toAboveHome(const std::vector<Waypoint> &mission, std::optional<double> homeAltitude) {
    AboveHomeMission out;
    out.items.reserve(mission.size());
    for (Waypoint w : mission) {
        if (w.command >= kFirstNavCommand && w.command <= kLastNavCommand) {
            if (isTerrainFrame(w.frame)) {
                out.refusal = QStringLiteral("item %1 is %2 m above terrain; it cannot be kept above home")
                                  .arg(w.seq)
                                  .arg(w.altitude);
                out.items.clear();
                return out;
            }
            if (!isAboveHomeFrame(w.frame) && isSeaLevelFrame(w.frame)) {
                if (!homeAltitude) {
                    out.refusal = QStringLiteral("item %1 is %2 m above sea level and the home altitude is unknown")
                                      .arg(w.seq)
                                      .arg(w.altitude);
                    out.items.clear();
                    return out;
                }
                w.altitude -= *homeAltitude;
            }
            w.frame = Waypoint::kFrameRelativeAlt;
        }
        out.items.push_back(w);
    }
    return out;
}
