/*
 * Reads a version number out of free text and writes versions and firmware families as text.
 * toString() output parses back to the same version as long as its numbers are not negative.
 */
#include "firmware_version.h"

#include <QStringList>

std::optional<FirmwareVersion> FirmwareVersion::parse(const QString &text) {
    if (text.isEmpty() || text == QStringLiteral("未知"))
        return std::nullopt;

    QString kept;
    kept.reserve(text.size());
    // Other characters are dropped, not treated as separators, so digits around them join:
    // "V4.5.7-beta1" becomes "4.5.71", patch 71.
    for (QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept.append(c);
    }

    const QStringList parts = kept.split(u'.');
    int numbers[3] = {0, 0, 0};
    // split() returns at least one part, so a text without digits leaves an empty part that fails
    // below. "4.5" leaves patch at 0, while "4.5." is refused for its empty third part.
    const int used = std::min<int>(3, static_cast<int>(parts.size()));
    for (int i = 0; i < used; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok, 10);
        if (!ok)
            return std::nullopt; // empty part, or a number too large for an int
    }
    return FirmwareVersion{numbers[0], numbers[1], numbers[2]};
}

QString FirmwareVersion::toString() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch); }

QString firmwareTypeToString(FirmwareType type) {
    switch (type) {
        case FirmwareType::arduPlane: return QStringLiteral("FirmwareType.arduPlane");
        case FirmwareType::arduRover: return QStringLiteral("FirmwareType.arduRover");
        case FirmwareType::arduCopter: return QStringLiteral("FirmwareType.arduCopter");
        case FirmwareType::px4: return QStringLiteral("FirmwareType.px4");
        case FirmwareType::unknown: break;
    }
    return QStringLiteral("FirmwareType.unknown");
}
