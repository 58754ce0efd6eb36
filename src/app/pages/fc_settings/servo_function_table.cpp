/*
 * Holds the fixed list of servo functions and offers it to views as a searchable list model.
 * Lookups and searches scan the one constant table, and the model keeps its own filtered copy of
 * the entries. A new query refilters the whole table rather than the current rows, so widening a
 * search brings entries back. Row numbers are valid only for the current filter, which is why
 * callers translate between rows and values through the model.
 */
#include "servo_function_table.h"

#include <algorithm>

namespace {

// clang-format off
constexpr std::array<ServoFunction, ServoFunctionTable::kSize> kFunctions = {{
    {-1, "GPIO"},
    {0, "Disabled"},
    {1, "RCPassThru"},
    {2, "Flap"},
    {3, "FlapAuto"},
    {4, "Aileron"},
    {6, "Mount1Yaw"},
    {7, "Mount1Pitch"},
    {8, "Mount1Roll"},
    {9, "Mount1Retract"},
    {10, "CameraTrigger"},
    {12, "Mount2Yaw"},
    {13, "Mount2Pitch"},
    {14, "Mount2Roll"},
    {15, "Mount2Retract"},
    {16, "DiffSpoilerLeft1"},
    {17, "DiffSpoilerRight1"},
    {19, "Elevator"},
    {21, "Rudder"},
    {22, "SprayerPump"},
    {23, "SprayerSpinner"},
    {24, "FlaperonLeft"},
    {25, "FlaperonRight"},
    {26, "GroundSteering"},
    {27, "Parachute"},
    {28, "Gripper"},
    {29, "LandingGear"},
    {30, "EngineRunEnable"},
    {33, "Motor1"},
    {34, "Motor2"},
    {35, "Motor3"},
    {36, "Motor4"},
    {37, "Motor5"},
    {38, "Motor6"},
    {39, "Motor7"},
    {40, "Motor8"},
    {41, "TiltMotorsFront"},
    {45, "TiltMotorsRear"},
    {46, "TiltMotorRearLeft"},
    {47, "TiltMotorRearRight"},
    {51, "RCIN1"},
    {52, "RCIN2"},
    {53, "RCIN3"},
    {54, "RCIN4"},
    {55, "RCIN5"},
    {56, "RCIN6"},
    {57, "RCIN7"},
    {58, "RCIN8"},
    {59, "RCIN9"},
    {60, "RCIN10"},
    {61, "RCIN11"},
    {62, "RCIN12"},
    {63, "RCIN13"},
    {64, "RCIN14"},
    {65, "RCIN15"},
    {66, "RCIN16"},
    {67, "Ignition"},
    {69, "Starter"},
    {70, "Throttle"},
    {73, "ThrottleLeft"},
    {74, "ThrottleRight"},
    {75, "TiltMotorFrontLeft"},
    {76, "TiltMotorFrontRight"},
    {77, "ElevonLeft"},
    {78, "ElevonRight"},
    {79, "VTailLeft"},
    {80, "VTailRight"},
    {82, "Motor9"},
    {83, "Motor10"},
    {84, "Motor11"},
    {85, "Motor12"},
    {86, "DiffSpoilerLeft2"},
    {87, "DiffSpoilerRight2"},
    {90, "CameraISO"},
    {91, "CameraAperture"},
    {92, "CameraFocus"},
    {93, "CameraShutterSpeed"},
    {94, "Script1"},
    {95, "Script2"},
    {96, "Script3"},
    {97, "Script4"},
    {98, "Script5"},
    {99, "Script6"},
    {100, "Script7"},
    {101, "Script8"},
    {102, "Script9"},
    {103, "Script10"},
    {104, "Script11"},
    {105, "Script12"},
    {106, "Script13"},
    {107, "Script14"},
    {108, "Script15"},
    {109, "Script16"},
    {110, "Airbrakes"},
    {120, "NeoPixel1"},
    {121, "NeoPixel2"},
    {122, "NeoPixel3"},
    {123, "NeoPixel4"},
    {124, "RateRoll"},
    {125, "RatePitch"},
    {126, "RateThrust"},
    {127, "RateYaw"},
    {129, "ProfiLED1"},
    {130, "ProfiLED2"},
    {131, "ProfiLED3"},
    {132, "ProfiLEDClock"},
    {134, "SERVOn_MIN"},
    {135, "SERVOn_TRIM"},
    {136, "SERVOn_MAX"},
    {138, "Alarm"},
    {139, "AlarmInverted"},
    {140, "RCIN1Scaled"},
    {141, "RCIN2Scaled"},
    {142, "RCIN3Scaled"},
    {143, "RCIN4Scaled"},
    {144, "RCIN5Scaled"},
    {145, "RCIN6Scaled"},
    {146, "RCIN7Scaled"},
    {147, "RCIN8Scaled"},
    {148, "RCIN9Scaled"},
    {149, "RCIN10Scaled"},
    {150, "RCIN11Scaled"},
    {151, "RCIN12Scaled"},
    {152, "RCIN13Scaled"},
    {153, "RCIN14Scaled"},
    {154, "RCIN15Scaled"},
    {155, "RCIN16Scaled"},
    {160, "Motor13"},
    {161, "Motor14"},
    {162, "Motor15"},
    {163, "Motor16"},
    {164, "Motor17"},
    {165, "Motor18"},
    {166, "Motor19"},
    {167, "Motor20"},
    {168, "Motor21"},
    {169, "Motor22"},
    {170, "Motor23"},
    {171, "Motor24"},
    {172, "Motor25"},
    {173, "Motor26"},
    {174, "Motor27"},
    {175, "Motor28"},
    {176, "Motor29"},
    {177, "Motor30"},
    {178, "Motor31"},
    {179, "Motor32"},
}};
// clang-format on

} // namespace

const std::array<ServoFunction, ServoFunctionTable::kSize> &ServoFunctionTable::all() { return kFunctions; }

// The values have gaps, so they cannot serve as array indexes and the table is scanned: 33 gives
// "Motor1", while 5 gives nothing.
std::optional<QString> ServoFunctionTable::nameOf(int value) {
    for (const ServoFunction &f : kFunctions)
        if (f.value == value)
            return QString::fromLatin1(f.name);
    return std::nullopt;
}

std::vector<ServoFunction> ServoFunctionTable::filter(const QString &query) {
    std::vector<ServoFunction> out;
    // A match anywhere in the name counts, so "motor3" finds Motor3, Motor30, Motor31 and Motor32.
    // Copied entries stay valid because their names point to string literals.
    for (const ServoFunction &f : kFunctions)
        if (query.isEmpty() || QString::fromLatin1(f.name).contains(query, Qt::CaseInsensitive))
            out.push_back(f);
    return out;
}

// Starts with the full table, so the list is usable before any search.
ServoFunctionModel::ServoFunctionModel(QObject *parent)
    : QAbstractListModel(parent), m_rows(ServoFunctionTable::filter(QString())) {}

// A flat list has no children, so a valid parent must report 0 rows.
int ServoFunctionModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant ServoFunctionModel::data(const QModelIndex &index, int role) const {
    // isValid already rules out negative rows, which the unsigned cast below depends on.
    if (!index.isValid() || index.row() >= count())
        return {};
    const ServoFunction &f = m_rows[std::size_t(index.row())];
    switch (role) {
    case ValueRole:
        return f.value;
    case NameRole:
    // Lets views that ask only for the standard display text show the name as well.
    case Qt::DisplayRole:
        return QString::fromLatin1(f.name);
    default:
        return {};
    }
}

// Replaces the base class's role names, so delegates can reach only "value" and "name" by name.
QHash<int, QByteArray> ServoFunctionModel::roleNames() const {
    return {{ValueRole, QByteArrayLiteral("value")}, {NameRole, QByteArrayLiteral("name")}};
}

int ServoFunctionModel::rowOf(int value) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value == value)
            return int(i);
    return -1;
}

// The fallback 0 is also the value of "Disabled", so a caller has to check the row first if it
// must tell the two apart.
int ServoFunctionModel::valueAt(int row) const {
    return row >= 0 && row < count() ? m_rows[std::size_t(row)].value : 0;
}

void ServoFunctionModel::setQuery(const QString &query) {
    std::vector<ServoFunction> rows = ServoFunctionTable::filter(query);
    // The sizes are compared first because std::equal gets no end for the second range and would
    // otherwise read past it. Comparing values is enough, since each value occurs once in the
    // table.
    const bool same = rows.size() == m_rows.size() &&
                      std::equal(rows.begin(), rows.end(), m_rows.begin(),
                                 [](const ServoFunction &a, const ServoFunction &b) { return a.value == b.value; });
    // Skipping the reset lets views keep their state when a longer query finds the same entries,
    // as "grip" and "gripper" do.
    if (same)
        return;
    // The rows may only be swapped between these two calls, so that views drop their old indexes.
    // countChanged comes afterwards, when count() gives the new size, and is sent even if only the
    // entries differ and not their number.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit countChanged();
}
