/*
 * Keeps the battery tab's shown values in step with the vehicle's parameters and live telemetry. A
 * copy moves the parameter fields into properties, and from these the board row, the sensor row
 * and the enabled controls are derived. The setters go the other way: they check the link, write
 * through a field and change the property once the write has succeeded, while a failure emits
 * shownAgain so the control can return to the held value. Calibration chains voltage, current and
 * storing, each step started by the success of the one before.
 */
#include "battery_monitoring_controller.h"

#include "services/telemetry/protocol/protocol_adapter.h"
#include "services/telemetry/telemetry_service.h"
#include "states/app_state.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The first column is the id that field() looks up; the braces list the parameter names that may
// carry the value. The scalings have several spellings, so the rest of the code refers to ids and
// not to parameter names.
const ParamFieldSpec kTable[] = {
    {"monitor", {"BATT_MONITOR"}, ParamField::Choice, 0},
    {"capacity", {"BATT_CAPACITY"}, ParamField::Whole, 0},
    {"voltMult", {"BATT_VOLT_MULT", "VOLT_DIVIDER"}, ParamField::Real, 1.0},
    {"ampPerVolt", {"BATT_AMP_PERVOLT", "BATT_AMP_PERVLT", "AMP_PER_VOLT"}, ParamField::Real, 0},
    {"voltPin", {"BATT_VOLT_PIN"}, ParamField::Whole, -1},
    {"currPin", {"BATT_CURR_PIN"}, ParamField::Whole, -1},
};

// Cell voltages of the charge estimate: empty and full.
constexpr double kCellEmpty = 3.2;
// The two bounds are 1 V apart, so the estimate rises one percent for each 0.01 V per cell.
constexpr double kCellFull = 4.2;

// A vehicle's real parameter is a 32-bit float: 10.1 arrives as 10.100000381469727. The
// controller works with the shortest decimal that reads back as the same float.
double fromVehicleFloat(double value) {
    // Converting a double beyond the float range to float is undefined behaviour, so such values,
    // like NaN and infinity, are passed back unchanged.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return value;
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, float(value)).ptr;
    // to_chars writes no terminating zero, so the digits are first copied into a string that has
    // one.
    return std::strtod(std::string(digits, end).c_str(), nullptr);
}

bool isAnalog(int monitorType) { return monitorType == 3 || monitorType == 4; }

// Tells an OutOfRange refusal from a real failure, so that callers can put the old value back
// without an error message. An exception_ptr can be inspected only by rethrowing it, and it must
// not be null; then() passes on only errors it has found.
bool declined(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ParamWriteError &e) {
        return e.reason() == ParamWriteError::OutOfRange;
    } catch (...) {
    }
    return false;
}

// For texts shown or logged as they stand, without a lookup in the translations.
QString fixedText(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

// clang-format off
const BatteryMonitoringController::MonitorType BatteryMonitoringController::kMonitorTypes[28] = {
    {0, "Disabled"}, {3, "Analog Voltage Only"}, {4, "Analog Voltage and Current"}, {5, "Solo"}, {6, "Bebop"},
    {7, "SMBus-Generic"}, {8, "DroneCAN-BatteryInfo"}, {9, "ESC"}, {10, "Sum Of Selected Monitors"},
    {11, "FuelFlow"}, {12, "FuelLevelPWM"}, {13, "SMBUS-SUI3"}, {14, "SMBUS-SUI6"}, {15, "NeoDesign"},
    {16, "SMBus-Maxell"}, {17, "Generator-Elec"}, {18, "Generator-Fuel"}, {19, "Rotoye"}, {20, "MPPT"},
    {21, "INA2XX"}, {22, "LTC2946"}, {23, "Torqeedo"}, {24, "FuelLevelAnalog"},
    {25, "Synthetic Current and Analog Voltage"}, {26, "INA239_SPI"}, {27, "EFI"}, {28, "AD7091R5"},
    {29, "Scripting"},
};

// The row number is the board's identity in the dropdown. Voltage pin 10 occurs in rows 5 and 6,
// so the current pin has to tell them apart. boardRowOfPins repeats these pins in its switch and
// must be changed together with this table.
const BatteryMonitoringController::Board BatteryMonitoringController::kBoards[11] = {
    {"0: APM1", 0, 1}, {"1: APM2", 1, 2}, {"2: APM2.5", 13, 12}, {"3: PX4", 100, 101}, {"4: Pixhawk", 2, 3},
    {"5: VRBrain 5", 10, 11}, {"6: VR micro brain", 10, -1}, {"7: VRBrain 4", 6, 7}, {"8: CubeOrange", 14, 15},
    {"9: Durandal", 16, 17}, {"10: Pixhawk 6C/Pix32 v6", 8, 4},
};

// Each preset carries two pairs of scalings: setSensorType writes one and sensorRowOf compares
// with the other. The pairs must stay within 0.01 of each other, or a preset just written would be
// read back as row 0. Row 0 holds zeros that are neither written nor matched.
const BatteryMonitoringController::Sensor BatteryMonitoringController::kSensors[10] = {
    {"0: Custom/Other", 0, 0, 0, 0},
    {"1: AttoPilot 45A", 13.661202185792348, 4.127115146512588, 13.6612, 4.127115},
    {"2: AttoPilot 90A", 27.322404371584696, 15.701051970482023, 27.3224, 15.70105},
    {"3: AttoPilot 180A", 54.64480874316939, 15.701051970482023, 54.64481, 15.70105},
    {"4: 3DR Power Module IV", 18.001800180018, 10.1010101010101, 18.0018, 10.10101},
    {"5: 3DR 4in1 ESC", 17, 12.02, 17, 12.02},
    {"6: HV 3DR APM", 24, 12.02, 24, 12.02},
    {"7: HV 3DR PX4/Cube", 39.877, 12.02, 39.877, 12.02},
    {"8: Pixhack", 24, 18, 24, 18},
    {"9: Holybro Pixhawk4", 36.364, 18.182, 36.364, 18.182},
};
// clang-format on

BatteryMonitoringController::BatteryMonitoringController(ParamFieldEnv env, QObject *parent, AppState *app)
    : FcTabController(std::move(env), kTable,
                      {Fill::CopyOrRequest, WritePath::Adapter, fixedText("加载电池设置错误: ")}, parent),
      m_app(app ? app : &AppState::instance()) {
    connect(this, &FcTabController::loadingChanged, this, [this] { updateIsLoading(loading()); });
    // These run in the middle of the steps that assign the fields (a copy, a preset).
    connect(this, &BatteryMonitoringController::voltMultChanged, this, [this] {
        // A preset is written in two steps. Going from row 2 to row 5 first sets 17 A/V beside the
        // old multiplier 15.70105, which fits no row; without this guard the dropdown would jump
        // to row 0 between the writes.
        if (!m_settingSensorType)
            updateSensorTypeFromParams();
    });
    connect(this, &BatteryMonitoringController::ampPerVoltChanged, this, [this] {
        if (!m_settingSensorType)
            updateSensorTypeFromParams();
    });
    connect(this, &BatteryMonitoringController::battMonitorTypeChanged, this,
            &BatteryMonitoringController::updateUIControlStates);
    connect(this, &BatteryMonitoringController::battCapacityChanged, this, &BatteryMonitoringController::chargeChanged);
    connect(this, &BatteryMonitoringController::currentVoltageChanged, this,
            &BatteryMonitoringController::chargeChanged);
    // The estimate divides the pack voltage by the cell count, so a new count changes the charge
    // even when no new voltage arrives.
    connect(m_app, &AppState::batteryCellsChanged, this, &BatteryMonitoringController::chargeChanged);

    // Without telemetry nothing is connected here and the live readings keep their initial values.
    if (TelemetryService *t = telemetry()) {
        TelemetryData &data = t->telemetryData();
        // The live values from the start (the record may have held them for a while).
        updateCurrentVoltage(data.batteryVoltage());
        updateCurrentCurrent(data.current());
        connect(&data, &TelemetryData::batteryVoltageChanged, this,
                [this, &data] { updateCurrentVoltage(data.batteryVoltage()); });
        connect(&data, &TelemetryData::currentChanged, this, [this, &data] { updateCurrentCurrent(data.current()); });
        connect(&data, &TelemetryData::batteryLevelChanged, this, &BatteryMonitoringController::chargeChanged);
    }
}

// ---- Tables

int BatteryMonitoringController::boardRowOfPins(int voltPin, int currPin) {
    // The voltage pin alone decides, except for 10: with current pin 11 it gives row 5, with any
    // other row 6. A pin that no board uses falls back to row 0, the same row as pin 0.
    switch (voltPin) {
        case 0: return 0;
        case 1: return 1;
        case 13: return 2;
        case 100: return 3;
        case 2: return 4;
        case 10: return currPin == 11 ? 5 : 6;
        case 6: return 7;
        case 14: return 8;
        case 16: return 9;
        case 8: return 10;
        default: return 0;
    }
}

// Both scalings must lie within 0.01 of a preset, which absorbs rounding on the way to the
// vehicle. For example 27.32 and 15.70 give row 2, since they differ from it by 0.0024 and
// 0.00105. Row 0 is skipped by the loop and stands for no match.
int BatteryMonitoringController::sensorRowOf(double ampPerVolt, double voltMult) {
    for (int row = 1; row < int(std::size(kSensors)); ++row) {
        const Sensor &s = kSensors[row];
        if (std::fabs(ampPerVolt - s.refAmpPerVolt) < 0.01 && std::fabs(voltMult - s.refVoltMult) < 0.01)
            return row;
    }
    return 0;
}

// The option value here is the monitor's own code, not its row: \"Analog Voltage Only\" is row 1
// but carries 3. The board and sensor lists carry row numbers instead.
QVariantList BatteryMonitoringController::monitorTypeOptions() const {
    QVariantList list;
    for (const MonitorType &m : kMonitorTypes)
        list.append(QVariant::fromValue(ParamOption{m.key, QString::fromUtf8(m.label)}));
    return list;
}

QVariantList BatteryMonitoringController::hwVersionOptions() const {
    QVariantList list;
    for (int row = 0; row < int(std::size(kBoards)); ++row)
        list.append(QVariant::fromValue(ParamOption{row, QString::fromUtf8(kBoards[row].label)}));
    return list;
}

QVariantList BatteryMonitoringController::sensorTypeOptions() const {
    QVariantList list;
    for (int row = 0; row < int(std::size(kSensors)); ++row)
        list.append(QVariant::fromValue(ParamOption{row, QString::fromUtf8(kSensors[row].label)}));
    return list;
}

// ---- Charge and colours

int BatteryMonitoringController::cells() const { return std::max(1, m_app->batteryCells()); }

// A level of 0 counts as reported, so an empty battery is not mistaken for an unmeasured one. The
// voltage must be positive too, as a level without a voltage is not taken as a live reading.
bool BatteryMonitoringController::chargeReported() const {
    // MAVLink sends -1 for a charge the vehicle does not measure.
    return telemetry() && currentVoltage() > 0 && telemetry()->telemetryData().batteryLevel() >= 0;
}

// A level reported by the vehicle wins over the estimate from the voltage. The capacity matters
// only for the estimate, which is not made while the capacity is 0; without a usable voltage the
// result is 0 even if a level has arrived.
double BatteryMonitoringController::batteryPercentage() const {
    if (currentVoltage() <= 0 || !std::isfinite(currentVoltage()))
        return 0;
    if (chargeReported())
        return std::clamp(double(telemetry()->telemetryData().batteryLevel()), 0.0, 100.0);
    if (battCapacity() <= 0)
        return 0;
    // With 3 cells 11.1 V is 3.7 V per cell, which gives (3.7 - 3.2) / 1.0 = 50 percent. cells()
    // is at least 1, so the division holds even when no cell count is set.
    const double cell = currentVoltage() / cells();
    return std::clamp((cell - kCellEmpty) / (kCellFull - kCellEmpty) * 100, 0.0, 100.0);
}

// The limits belong to the better level: a 3-cell pack at exactly 10 V is Caution and at exactly
// 11 V Good. With 4 cells Danger starts below about 13.33 V. An unusable number raises no warning.
BatteryMonitoringController::Level BatteryMonitoringController::voltageLevel(double volts) const {
    if (!std::isfinite(volts))
        return Good;
    // Per cell: 10 V and 11 V on a 3S pack, compared as n x 10 / 3 so 3S meets them exactly.
    const double n = cells();
    if (volts * 3 < 10 * n)
        return Danger;
    if (volts * 3 < 11 * n)
        return Caution;
    return Good;
}

// Fixed limits for the whole pack, whatever its cell count. Exactly 30 A is still Calm and exactly
// 50 A still Caution.
BatteryMonitoringController::Level BatteryMonitoringController::currentLevel(double amps) const {
    if (!std::isfinite(amps))
        return Calm;
    if (amps > 50)
        return Danger;
    if (amps > 30)
        return Caution;
    return Calm;
}

// Exactly 20 percent is Caution and exactly 50 percent Good.
BatteryMonitoringController::Level BatteryMonitoringController::chargeLevel(double percent) const {
    if (!std::isfinite(percent))
        return Good;
    if (percent < 20)
        return Danger;
    if (percent < 50)
        return Caution;
    return Good;
}

// ---- Reading the vehicle

QStringList BatteryMonitoringController::requestNames() const {
    // Includes the alternative spellings of both scalings, so a vehicle that knows just one of
    // them can still answer. A name added to kTable has to be added here as well.
    return {QStringLiteral("BATT_MONITOR"),     QStringLiteral("BATT_CAPACITY"),   QStringLiteral("BATT_VOLT_MULT"),
            QStringLiteral("BATT_AMP_PERVOLT"), QStringLiteral("BATT_AMP_PERVLT"), QStringLiteral("BATT_VOLT_PIN"),
            QStringLiteral("BATT_CURR_PIN"),    QStringLiteral("VOLT_DIVIDER"),    QStringLiteral("AMP_PER_VOLT")};
}

// The callers use the result without a null check, so the id must be one from the first column of
// kTable.
ParamField *BatteryMonitoringController::field(const char *id) const {
    return fields()->field(QString::fromLatin1(id));
}

// Copies just the fields that are present; a property whose parameter is missing keeps its earlier
// value. With no field present nothing is touched, not even the enabled states.
void BatteryMonitoringController::copy() {
    bool any = false;
    for (const ParamField *f : fields()->fields())
        any = any || f->present();
    if (!any)
        return;
    // In this order: the watchers of the scalings run as each is assigned.
    if (ParamField *f = field("monitor"); f->present())
        updateBattMonitorType(int(f->wholeValue()));
    if (ParamField *f = field("capacity"); f->present())
        updateBattCapacity(f->value());
    if (ParamField *f = field("voltMult"); f->present())
        updateVoltMult(fromVehicleFloat(f->value()));
    if (ParamField *f = field("ampPerVolt"); f->present())
        updateAmpPerVolt(fromVehicleFloat(f->value()));
    // Remembered because the board row is derived from the voltage pin: without that pin the
    // lookup would rest on a leftover value. The clamp keeps a 64-bit number from wrapping when it
    // is narrowed to int.
    const bool pinKnown = field("voltPin")->present();
    if (pinKnown)
        updateVoltPin(int(std::clamp<qint64>(field("voltPin")->wholeValue(), INT_MIN, INT_MAX)));
    if (ParamField *f = field("currPin"); f->present())
        updateCurrPin(int(std::clamp<qint64>(f->wholeValue(), INT_MIN, INT_MAX)));
    // Has to follow both pin updates, because voltage pin 10 needs the current pin to choose
    // between rows 5 and 6.
    if (pinKnown)
        updateHwVersionFromPin();
    // The watchers may have matched a new multiplier with an old current scaling; this lookup sees
    // both new values. It is skipped while a preset is being written, so the chosen row stays.
    if (!m_settingSensorType)
        updateSensorTypeFromParams();
    // Comes last because the sensor lookup enables the multiplier whenever the row is 0, without
    // regard to the monitor type. With monitor 0 this call turns it off again.
    updateUIControlStates();
}

void BatteryMonitoringController::updateHwVersionFromPin() { updateHwVersion(boardRowOfPins(voltPin(), currPin())); }

void BatteryMonitoringController::updateSensorTypeFromParams() {
    const int row = sensorRowOf(ampPerVolt(), voltMult());
    updateSensorType(row);
    updateVoltMultEnabled(row == 0);
}

// The monitor type decides which controls can be used. Type 3 has no current to scale, so the
// sensor and the current scaling are off; types without a case of their own keep sensor and board
// but lock both scalings.
void BatteryMonitoringController::updateUIControlStates() {
    switch (battMonitorType()) {
        case 0:
            updateSensorTypeEnabled(false);
            updateHwVersionEnabled(false);
            updateAmpPerVoltEnabled(false);
            updateVoltMultEnabled(false);
            break;
        case 3:
            updateSensorTypeEnabled(false);
            updateHwVersionEnabled(true);
            updateAmpPerVoltEnabled(false);
            updateVoltMultEnabled(true);
            break;
        case 4:
            updateSensorTypeEnabled(true);
            updateHwVersionEnabled(true);
            updateAmpPerVoltEnabled(true);
            // A preset fixes the multiplier, so it can be edited only on row 0. The sensor row
            // must therefore be up to date before this runs.
            updateVoltMultEnabled(sensorType() == 0);
            break;
        default:
            updateSensorTypeEnabled(true);
            updateHwVersionEnabled(true);
            updateAmpPerVoltEnabled(false);
            updateVoltMultEnabled(false);
            break;
    }
}

// ---- Writes

void BatteryMonitoringController::then(QFuture<void> f, std::function<void()> ok, Fail fail) {
    // The handlers are moved into the callback because the write finishes after the caller has
    // returned. A finished future runs one of the two: fail with the exception, or ok.
    whenFinished(f, this, [ok = std::move(ok), fail = std::move(fail)](QFuture<void> done) {
        if (const std::exception_ptr error = futureException(done))
            fail(error);
        else
            ok();
    });
}

// Shows the error itself, so callers just return. An environment without an isLinkUp function is
// judged by the telemetry service alone.
bool BatteryMonitoringController::linkReady() {
    if (telemetry() && (!env().isLinkUp || env().isLinkUp()))
        return true;
    UiUtil::showErrorSnackBar(ParamWriteError(ParamWriteError::NotConnected, {}).text());
    return false;
}

void BatteryMonitoringController::setBattMonitorType(int key) {
    if (!linkReady())
        return emit shownAgain(QStringLiteral("monitor"));
    ParamField *monitor = field("monitor");
    if (!monitor->present()) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("battery.monitoring.parameter_unavailable")));
        return emit shownAgain(QStringLiteral("monitor"));
    }
    // Read before the write, since the success handler overwrites the property and finish still
    // has to know whether the monitor was off.
    const int old = battMonitorType();
    // The control is put back first, for a declined range question as well as for an error; only a
    // real error is logged and shown.
    const Fail failed = [this](const std::exception_ptr &error) {
        emit shownAgain(QStringLiteral("monitor"));
        if (declined(error))
            return;
        LogUtil::d(fixedText("设置电池监测类型错误: ") + ParamWriteError::textOf(error));
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("battery.monitoring.set_failed")));
    };
    const auto finish = [this, old, key] {
        // Going from 0 to a working monitor schedules a reload of the tab after kReloadDelayMs; a
        // change between two working types, or to 0, does not.
        if (old == 0 && key != 0)
            keep(sv::Scheduler::current().singleShot(kReloadDelayMs, this, [this] { reload(); }));
        updateUIControlStates();
    };
    then(
        monitor->writeAsking(key),
        [this, monitor, key, failed, finish] {
            updateBattMonitorType(key);
            if (monitor->rebootRequired())
                UiUtil::showInfoSnackBar(AppTranslations::trParams(QStringLiteral("param_field.reboot_required"),
                                                                   {{QStringLiteral("name"), monitor->name()}}));
            // Any type but 0 is finished here. For 0 the two pin writes follow one after the
            // other, and finish waits for the second.
            if (key != 0)
                return finish();
            // No monitor: no pins either (the vehicle keeps its own values for them until told).
            then(
                field("voltPin")->write(-1, true),
                [this, failed, finish] { then(field("currPin")->write(-1, true), finish, failed); }, failed);
        },
        failed);
}

void BatteryMonitoringController::setBattCapacity(double mah) {
    if (!linkReady())
        return emit shownAgain(QStringLiteral("capacity"));
    ParamField *capacity = field("capacity");
    if (!capacity->present()) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("battery.monitoring.parameter_unavailable")));
        return emit shownAgain(QStringLiteral("capacity"));
    }
    // The fraction is cut off, not rounded: 5200.9 is written as 5200. The property later receives
    // this same cut value, so it matches what was sent.
    const double value = std::trunc(mah); // a whole number of mAh on the vehicle
    then(
        capacity->writeAsking(value), [this, value] { updateBattCapacity(value); },
        [this](const std::exception_ptr &error) {
            emit shownAgain(QStringLiteral("capacity"));
            if (declined(error))
                return;
            LogUtil::d(fixedText("设置电池容量错误: ") + ParamWriteError::textOf(error));
            UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("battery.monitoring.set_failed")));
        });
}

void BatteryMonitoringController::setHwVersion(int row) {
    if (!linkReady())
        return emit shownAgain(QStringLiteral("board"));
    // A row outside the table is not refused: it writes -1 to both pins. Row 6 also writes -1, but
    // for the current pin alone.
    const bool known = row >= 0 && row < int(std::size(kBoards));
    const int vPin = known ? kBoards[row].voltPin : -1;
    const int cPin = known ? kBoards[row].currPin : -1;
    const Fail failed = [this](const std::exception_ptr &error) {
        emit shownAgain(QStringLiteral("board"));
        LogUtil::d(fixedText("设置硬件版本错误: ") + ParamWriteError::textOf(error));
        UiUtil::showErrorSnackBar(fixedText("设置硬件版本失败"));
    };
    then(
        field("voltPin")->write(vPin, true),
        [this, row, vPin, cPin, failed] {
            then(
                field("currPin")->write(cPin, true),
                [this, row, vPin, cPin] {
                    // The properties change together once both pins are written. If the second
                    // write fails they keep the old board and pins, although the voltage pin has
                    // already been sent.
                    updateHwVersion(row);
                    updateVoltPin(vPin);
                    updateCurrPin(cPin);
                },
                failed);
        },
        failed);
}

// Writes one scaling and reports through a future of its own, so that callers can chain steps. The
// id is captured as a bare pointer and read after the write, so it has to be a string literal or
// live as long.
QFuture<void> BatteryMonitoringController::writeScaling(const char *id, double value, bool ask) {
    ParamField *f = field(id);
    Completer<void> done;
    then(
        ask ? f->writeAsking(value) : f->write(value, true),
        [this, done, id, value]() mutable {
            if (qstrcmp(id, "voltMult") == 0)
                updateVoltMult(value);
            else
                updateAmpPerVolt(value);
            // Completed after the property is updated, so the caller's next step sees the new
            // scaling.
            done.complete();
        },
        [done](const std::exception_ptr &error) mutable { done.fail(error); });
    return done.future();
}

// Puts the field's value back into the property after a failed write. The signal at the end goes
// out even if the property already held that value, because the entry may still show what was
// typed.
void BatteryMonitoringController::showVehicleScaling(const char *id) {
    ParamField *f = field(id);
    if (f->present()) {
        if (qstrcmp(id, "voltMult") == 0)
            updateVoltMult(fromVehicleFloat(f->value()));
        else
            updateAmpPerVolt(fromVehicleFloat(f->value()));
    }
    emit shownAgain(QString::fromLatin1(id));
}

void BatteryMonitoringController::setSensorType(int row) {
    if (!linkReady())
        return emit shownAgain(QStringLiteral("sensor"));
    // Set before the row changes and kept through both writes, so the watchers do not replace the
    // chosen row. Cancelling the old timer keeps an earlier choice from clearing the flag in the
    // middle of this one.
    m_settingSensorType = true;
    m_presetQuiet.cancel();
    // Restarts the quiet period at the end of each path, so the flag drops kPresetQuietMs after
    // the last step and a late copy still finds it set.
    const auto quietLater = [this] {
        m_presetQuiet.cancel();
        m_presetQuiet =
            sv::Scheduler::current().singleShot(kPresetQuietMs, this, [this] { m_settingSensorType = false; });
        keep(m_presetQuiet);
    };
    updateSensorType(row);
    // Row 0 has no scalings to write, so nothing is sent and the vehicle keeps its present values.
    // The monitor type then settles whether the multiplier may really be edited.
    if (row < 1 || row >= int(std::size(kSensors))) {
        updateVoltMultEnabled(true);
        updateUIControlStates();
        quietLater();
        return;
    }
    const Sensor &s = kSensors[row];
    // Serves both writes, so it restores both scalings whichever one failed. The sensor row is
    // looked up here directly because the watchers are still silenced by the flag.
    const Fail failed = [this, quietLater](const std::exception_ptr &error) {
        LogUtil::d(fixedText("设置传感器类型错误: ") + ParamWriteError::textOf(error));
        UiUtil::showErrorSnackBar(fixedText("设置传感器类型失败"));
        showVehicleScaling("ampPerVolt");
        showVehicleScaling("voltMult");
        updateSensorTypeFromParams();
        updateUIControlStates();
        emit shownAgain(QStringLiteral("sensor"));
        quietLater();
    };
    then(
        writeScaling("ampPerVolt", s.ampPerVolt, false),
        [this, s, failed, quietLater] {
            then(
                writeScaling("voltMult", s.voltMult, false),
                [this, quietLater] {
                    // Runs after the multiplier is in place; under monitor type 4 a preset row
                    // locks the multiplier entry.
                    updateUIControlStates();
                    UiUtil::showSuccessSnackBar(fixedText("传感器类型设置完成"));
                    quietLater();
                },
                failed);
        },
        failed);
}

// A confirmed value also moves the sensor row through the watcher: entering 12.02 beside 17 A/V
// selects row 5. A decline puts the held value back without a message.
void BatteryMonitoringController::setVoltMult(double value) {
    if (!linkReady())
        return emit shownAgain(QStringLiteral("voltMult"));
    then(
        writeScaling("voltMult", value, true), [] { UiUtil::showSuccessSnackBar(fixedText("电压分压器已更新")); },
        [this](const std::exception_ptr &error) {
            showVehicleScaling("voltMult");
            if (declined(error))
                return;
            LogUtil::d(fixedText("设置电压分压器错误: ") + ParamWriteError::textOf(error));
            UiUtil::showErrorSnackBar(fixedText("设置电压分压器失败"));
        });
}

void BatteryMonitoringController::setAmpPerVolt(double value) {
    if (!linkReady())
        return emit shownAgain(QStringLiteral("ampPerVolt"));
    then(
        writeScaling("ampPerVolt", value, true), [] { UiUtil::showSuccessSnackBar(fixedText("每伏安培数已更新")); },
        [this](const std::exception_ptr &error) {
            showVehicleScaling("ampPerVolt");
            if (declined(error))
                return;
            LogUtil::d(fixedText("设置每伏安培数错误: ") + ParamWriteError::textOf(error));
            UiUtil::showErrorSnackBar(fixedText("设置每伏安培数失败"));
        });
}

// ---- Calibration

void BatteryMonitoringController::setMeasuredVoltage(double volts) {
    updateMeasuredVoltage(volts);
    // Infinity passes the first test, so the second is needed. An invalid entry also cancels an
    // earlier reading that had not been used yet.
    m_voltageReadingNew = volts > 0 && std::isfinite(volts);
    if (!m_voltageReadingNew)
        LogUtil::d(fixedText("测量电压无效"));
}

void BatteryMonitoringController::setMeasuredCurrent(double amps) {
    updateMeasuredCurrent(amps);
    m_currentReadingNew = amps > 0 && std::isfinite(amps);
    if (!m_currentReadingNew)
        LogUtil::d(fixedText("测量电流无效"));
}

void BatteryMonitoringController::calibrateBattery() {
    if (!linkReady())
        return;
    // A reading is usable when it is new, differs from the live value and that live value is above
    // 0, which also rules out a division by zero below.
    const bool voltage = m_voltageReadingNew && currentVoltage() > 0 && measuredVoltage() != currentVoltage();
    const bool current = m_currentReadingNew && currentCurrent() > 0 && measuredCurrent() != currentCurrent();
    if (!voltage && !current) {
        if (m_voltageReadingNew && currentVoltage() <= 0)
            LogUtil::d(fixedText("当前电压为零，无法自动校准"));
        if (m_currentReadingNew && currentCurrent() <= 0)
            LogUtil::d(fixedText("当前电流为零，无法自动校准"));
        UiUtil::showInfoSnackBar(AppTranslations::tr(QStringLiteral("battery.monitoring.nothing_to_calibrate")));
        return;
    }
    if (!voltage)
        return calibrateCurrent();
    // Applied once, to what the vehicle last confirmed: the reading is used up here.
    m_voltageReadingNew = false;
    // Starts from the field and not from the property, so the correction builds on the vehicle's
    // value. With a multiplier of 10.1, a shown 12.0 V and a measured 12.6 V the new one is 12.6 *
    // 10.1 / 12.0 = 10.605.
    const double confirmed = fromVehicleFloat(field("voltMult")->value());
    const double next = measuredVoltage() * confirmed / currentVoltage();
    then(
        writeScaling("voltMult", next, true),
        [this, next] {
            LogUtil::d(fixedText("电压校准: 新分压器值 = ") + NumberFormatUtil::shortest(next));
            calibrateCurrent();
        },
        [this](const std::exception_ptr &error) {
            // Marks the reading as new again, so another attempt works without typing it a second
            // time.
            m_voltageReadingNew = true;
            showVehicleScaling("voltMult");
            calibrationFailed(error);
        });
}

void BatteryMonitoringController::calibrateCurrent() {
    // Tested again because the live current may have changed while the voltage write was under
    // way. If there is nothing to correct, the chain goes straight on to storing.
    const bool current = m_currentReadingNew && currentCurrent() > 0 && measuredCurrent() != currentCurrent();
    if (!current)
        return storeCalibration();
    m_currentReadingNew = false;
    const double confirmed = fromVehicleFloat(field("ampPerVolt")->value());
    // With 17 A/V, a shown 10 A and a measured 12 A this gives 12 * 17 / 10 = 20.4.
    const double next = measuredCurrent() * confirmed / currentCurrent();
    then(
        writeScaling("ampPerVolt", next, true),
        [this, next] {
            LogUtil::d(fixedText("电流校准: 新每伏安培数 = ") + NumberFormatUtil::shortest(next));
            storeCalibration();
        },
        [this](const std::exception_ptr &error) {
            // The chain ends here without storing; a multiplier written in the voltage step stays
            // as it is on the vehicle.
            m_currentReadingNew = true;
            showVehicleScaling("ampPerVolt");
            calibrationFailed(error);
        });
}

// Common end of both correction steps. The caller has already restored its reading and the shown
// scaling, so a declined question needs nothing more.
void BatteryMonitoringController::calibrationFailed(const std::exception_ptr &error) {
    if (declined(error))
        return;
    LogUtil::d(fixedText("电池校准错误: ") + ParamWriteError::textOf(error));
    UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("battery.monitoring.calibration_failed")));
}

void BatteryMonitoringController::storeCalibration() {
    // Only a MAVLink link can store; on MSP or CRSF nothing is sent and the user is told.
    if (!telemetry()->supports(VehicleOperation::ParameterStore)) {
        UiUtil::showInfoSnackBar(AppTranslations::tr(QStringLiteral("battery.monitoring.store_unsupported")));
        return;
    }
    // The scalings are already written by now, so a failure here concerns the storing alone and
    // undoes none of them.
    then(
        telemetry()->storeParameters(),
        [] {
            LogUtil::d(fixedText("发送电池校准命令成功"));
            UiUtil::showSuccessSnackBar(AppTranslations::tr(QStringLiteral("battery.monitoring.calibration_success")));
        },
        [](const std::exception_ptr &error) {
            LogUtil::d(fixedText("保存参数失败: ") + ParamWriteError::textOf(error));
            UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("battery.monitoring.store_failed")));
        });
}
