/*
 * Maps flight modes between numbers, CRSF texts and names by scanning two constant tables from the
 * top, the first match winning. The MAVLink table serves both directions, number to name and name
 * to number; the CRSF table serves only text to name.
 */
#include "flight_mode.h"

#include "utils/log_util.h"

namespace {

// Spelling and case matter here, because getModeNumber() compares exactly: "Auto" gives 10, "AUTO"
// gives -1.
constexpr FlightMode::Entry kCustomModes[] = {
    {0, "Manual"},   {1, "CIRCLE"},      {2, "STABILIZE"}, {3, "TRAINING"},    {4, "ACRO"},
    {5, "FBWA"},     {6, "FBWB"},        {7, "CRUISE"},    {8, "AUTOTUNE"},    {10, "Auto"},
    {11, "RTL"},     {12, "Loiter"},     {13, "TAKEOFF"},  {14, "AVOID_ADSB"}, {15, "Guided"},
    {16, "INSTALL"}, {17, "QSTABILIZE"}, {18, "QHOVER"},   {19, "QLOITER"},    {20, "QLAND"},
    {21, "QRTL"},    {22, "QAUTOTUNE"},  {23, "QACRO"},    {24, "THERMAL"},    {25, "Loiter to QLand"},
    {26, "ERROE"},   {27, "FS"},
};

// Several prefixes may share a name. Order counts once one prefix begins with another: the longer
// must stand first, or the shorter would catch its texts.
constexpr FlightMode::CrsfEntry kCrsfPrefixes[] = {
    {"AIR", "ACRO"},       {"ACRO", "ACRO"},       {"MANU", "MANUAL"},   {"GUID", "GUIDED"},  {"L2QL", "QLAND"},
    {"RTL", "RTL"},        {"RTH", "RTL"},         {"HOLD", "LOITER"},   {"CIRC", "LOITER"},  {"LOIT", "LOITER"},
    {"HRST", "UNKNOW"},    {"QSTB", "QSTABILIZE"}, {"QLOT", "QLOITER"},  {"QRTL", "QRTL"},    {"QACO", "QACRO"},
    {"QATN", "QAUTOTUNE"}, {"INIT", "INSTALL"},    {"ALND", "AUTOLAND"}, {"THML", "THERMAL"}, {"AH", "FBWA"},
    {"FBWA", "FBWA"},      {"3CRS", "CRUISE"},     {"CRUZ", "CRUISE"},   {"CRSH", "CRUISE"},  {"CRUS", "CRUISE"},
    {"TKOF", "TAKEOFF"},   {"WP", "AUTO"},         {"AUTO", "AUTO"},     {"ANGH", "FBWB"},    {"FBWB", "FBWB"},
    {"HOR", "STABILIZE"},  {"STAB", "STABILIZE"},  {"WAIT", "MANUAL"},   {"LAND", "RTL"},     {"ATUN", "AUTOTUNE"},
    {"!ERR", "ERROR"},     {"OK", "DISARMED"},     {"!FS!", "FS"},
};

const QString kUnknown = QStringLiteral("UNKNOWN");

} // namespace

std::span<const FlightMode::Entry> FlightMode::customModes() { return kCustomModes; }

std::span<const FlightMode::CrsfEntry> FlightMode::crsfPrefixes() { return kCrsfPrefixes; }

QString FlightMode::getMavlinkModeName(int number) {
    if (number < 0)
        return kUnknown;
    // A plain scan, so gaps in the numbering do no harm: 9 matches nothing, is logged and comes
    // back as "UNKNOWN".
    for (const Entry &e : kCustomModes) {
        if (e.number == number)
            return QString::fromUtf8(e.name);
    }
    LogUtil::d(QStringLiteral("Unmapped custom mode: ") + QString::number(number));
    return kUnknown;
}

int FlightMode::getModeNumber(const QString &name) {
    for (const Entry &e : kCustomModes) {
        if (name == QLatin1String(e.name))
            return e.number;
    }
    // No entry has a negative number, so -1 cannot be mistaken for a mode, and
    // getMavlinkModeName() turns it into "UNKNOWN" without logging.
    return -1;
}

QString FlightMode::getCrsfModeName(const QString &text) {
    for (const CrsfEntry &e : kCrsfPrefixes) {
        // Only the start of the text has to match, with case counting, so trailing characters are
        // ignored: "STAB*" gives "STABILIZE". An empty text starts with none of the prefixes and
        // ends as "UNKNOWN".
        if (text.startsWith(QLatin1String(e.prefix)))
            return QString::fromUtf8(e.name);
    }
    return kUnknown;
}
