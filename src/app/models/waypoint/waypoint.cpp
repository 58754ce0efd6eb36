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
