/*
 * Turns the raw baud and protocol numbers of the serial ports into drop-down rows, and a picked
 * row back into a parameter write. The values live in one map in the controller; the port objects
 * store no copy and look theirs up by name on each read. Option lists and code lists come from the
 * same tables, so a row number means the same entry in both. A pick runs from the port to
 * updateParameter and the field's write, and after success through the map and parametersChanged
 * back to the ports, which then announce their own change.
 */
#include "serial_settings_controller.h"

#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"

#include <array>
#include <cmath>

namespace {

// Adjacent string literals join, so with n = 1 this yields the specs "SERIAL1_BAUD" and
// "SERIAL1_PROTOCOL".
#define SERIAL_PORT_FIELDS(n)                                                                                          \
    ParamFieldSpec{"SERIAL" #n "_BAUD", {"SERIAL" #n "_BAUD"}, ParamField::Choice}, ParamFieldSpec {                   \
        "SERIAL" #n "_PROTOCOL", {"SERIAL" #n "_PROTOCOL"}, ParamField::Choice                                         \
    }

// Two specs for each of ports 1 to 7, 14 in all. The range has to agree with kFirstPort and
// kLastPort, which separately decide how many port objects are made.
const std::array kFields{SERIAL_PORT_FIELDS(1), SERIAL_PORT_FIELDS(2), SERIAL_PORT_FIELDS(3), SERIAL_PORT_FIELDS(4),
                         SERIAL_PORT_FIELDS(5), SERIAL_PORT_FIELDS(6), SERIAL_PORT_FIELDS(7)};

#undef SERIAL_PORT_FIELDS

struct Code {
    qint64 code;
    const char *label;
};

// The parameter's value is the code; the label is what the list shows.
constexpr Code kBauds[] = {
    {1, "1200"},     {2, "2400"},     {4, "4800"},       {9, "9600"},       {19, "19200"},   {38, "38400"},
    {57, "57600"},   {111, "111100"}, {115, "115200"},   {230, "230400"},   {256, "256000"}, {460, "460800"},
    {500, "500000"}, {921, "921600"}, {1500, "1500000"}, {2000, "2000000"},
};

// There are no codes 0, 6, 12 and 47.
constexpr Code kProtocols[] = {
    {-1, "None"},
    {1, "MAVLink1"},
    {2, "MAVLink2"},
    {3, "Frsky D"},
    {4, "Frsky SPort"},
    {5, "GPS"},
    {7, "Alexmos Gimbal"},
    {8, "Gimbal"},
    {9, "Rangefinder"},
    {10, "FrSky SPort"},
    {11, "Lidar360"},
    {13, "Beacon"},
    {14, "Volz Servo"},
    {15, "SBus Servo"},
    {16, "ESC Telemetry"},
    {17, "Devo Telemetry"},
    {18, "Optical Flow"},
    {19, "Robotis Servo"},
    {20, "NMEA Output"},
    {21, "Wind Vane"},
    {22, "SLCAN"},
    {23, "RC Input"},
    {24, "EFI Serial"},
    {25, "LTM"},
    {26, "Vantrel"},
    {27, "HoTT Telemetry"},
    {28, "Scripting"},
    {29, "Crossfire VTX"},
    {30, "Generator"},
    {31, "Winch"},
    {32, "MSP"},
    {33, "DJI FPV"},
    {34, "Airspeed"},
    {35, "ADSB"},
    {36, "AHRS"},
    {37, "SmartAudio"},
    {38, "FETtec OneWire"},
    {39, "Torqeedo"},
    {40, "AIS"},
    {41, "CoDevESC"},
    {42, "DisplayPort"},
    {43, "MAVLink High Latency"},
    {44, "IRC Tramp"},
    {45, "DDS XRCE"},
    {46, "IMU Data"},
    {48, "PPP"},
    {49, "i-BUS Telemetry"},
};

// N is deduced from the table, so a new entry needs no size changed elsewhere.
template <std::size_t N>
QVariantList optionsOf(const Code (&table)[N]) {
    QVariantList list;
    for (const Code &c : table)
        list.append(QVariant::fromValue(ParamOption{c.code, QString::fromLatin1(c.label)}));
    return list;
}

// Keeps the same order as optionsOf, which is what lets a drop-down row index this list: row 3 of
// kBauds is "9600" there and code 9 here.
template <std::size_t N>
QList<qint64> codesOf(const Code (&table)[N]) {
    QList<qint64> codes;
    for (const Code &c : table)
        codes.append(c.code);
    return codes;
}

} // namespace

// ---- One port

SerialPortSetting::SerialPortSetting(SerialSettingsController *tab, int number)
    : QObject(tab), m_tab(tab), m_name(SerialSettingsController::serialName(number)) {
    // The signal carries no name, so a change to one parameter makes every port announce a change
    // and its readers look up their values again.
    connect(tab, &SerialSettingsController::parametersChanged, this, &SerialPortSetting::changed);
    // "Unknown" is composed here.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, &SerialPortSetting::changed);
}

int SerialPortSetting::baudIndex() const {
    // A reported value of 57 gives row 6; a missing parameter gives -1, the same as an unlisted
    // code, and baudPresent tells the two apart.
    const std::optional<Parameter> p = m_tab->parameter(baudName());
    return p ? SerialSettingsController::indexOf(SerialSettingsController::baudCodes(), p->value()) : -1;
}

int SerialPortSetting::protocolIndex() const {
    const std::optional<Parameter> p = m_tab->parameter(protocolName());
    return p ? SerialSettingsController::indexOf(SerialSettingsController::protocolCodes(), p->value()) : -1;
}

bool SerialPortSetting::baudPresent() const { return m_tab->parameter(baudName()).has_value(); }

bool SerialPortSetting::protocolPresent() const { return m_tab->parameter(protocolName()).has_value(); }

// Does not check whether the value is in a table, so the text only makes sense while the matching
// index is -1. The value is truncated as in indexOf, so the number shown is the one that was
// looked up: protocol 12.7 shows 12.
QString SerialPortSetting::fallback(const QString &parameter) const {
    const std::optional<Parameter> p = m_tab->parameter(parameter);
    if (!p)
        return AppTranslations::tr(QStringLiteral("fc.serial.unknown"));
    return AppTranslations::trParams(
        QStringLiteral("param_field.unknown_value"),
        {{QStringLiteral("value"), QString::number(NumberFormatUtil::truncToInt(p->value()))}});
}

QString SerialPortSetting::baudFallback() const { return fallback(baudName()); }

QString SerialPortSetting::protocolFallback() const { return fallback(protocolName()); }

void SerialPortSetting::chooseBaud(int index) {
    const QList<qint64> &codes = SerialSettingsController::baudCodes();
    // Index -1, meaning no selection, must not reach at(). The returned future can be dropped
    // because updateParameter reports a failure itself.
    if (index >= 0 && index < codes.size())
        m_tab->updateParameter(baudName(), double(codes.at(index)));
}

void SerialPortSetting::chooseProtocol(int index) {
    const QList<qint64> &codes = SerialSettingsController::protocolCodes();
    if (index >= 0 && index < codes.size())
        m_tab->updateParameter(protocolName(), double(codes.at(index)));
}

// ---- The tab

SerialSettingsController::SerialSettingsController(ParamFieldEnv env, QObject *parent)
    : FcTabController(std::move(env), kFields, {Fill::CopyOnly, WritePath::Service, QString()}, parent) {
    // The ports are children of the tab and stay the same objects for its lifetime, which the
    // CONSTANT property relies on.
    for (int n = kFirstPort; n <= kLastPort; ++n)
        m_ports.append(new SerialPortSetting(this, n));
}

QVariantList SerialSettingsController::baudOptions() { return optionsOf(kBauds); }

QVariantList SerialSettingsController::protocolOptions() { return optionsOf(kProtocols); }

// Built on the first call and kept until the program ends, so callers may hold the reference.
const QList<qint64> &SerialSettingsController::baudCodes() {
    static const QList<qint64> codes = codesOf(kBauds);
    return codes;
}

const QList<qint64> &SerialSettingsController::protocolCodes() {
    static const QList<qint64> codes = codesOf(kProtocols);
    return codes;
}

int SerialSettingsController::indexOf(const QList<qint64> &codes, double value) {
    // These values have no integer to truncate to, so they are turned away before the conversion.
    if (!std::isfinite(value))
        return -1;
    // The result is a row, not a code: protocol code -1 gives row 0 ("None"), while code 12, which
    // the table lacks, gives -1.
    return int(codes.indexOf(NumberFormatUtil::truncToInt(value)));
}

QString SerialSettingsController::serialName(int number) { return QStringLiteral("SERIAL") + QString::number(number); }

// What stands between prefix and ending is not checked, so SERIAL0_BAUD and SERIAL8_PROTOCOL pass
// although no port object shows them.
bool SerialSettingsController::isSerialName(const QString &name) {
    return name.startsWith(QLatin1String("SERIAL")) &&
           (name.endsWith(QLatin1String("_BAUD")) || name.endsWith(QLatin1String("_PROTOCOL")));
}

void SerialSettingsController::copy() {
    // The signal depends on what copyFrom returns, so a copy that yields false does not make the
    // ports refresh.
    if (telemetry() && m_parameters.copyFrom(telemetry()->telemetryData().parameters(), &isSerialName))
        emit parametersChanged();
}

QFuture<void> SerialSettingsController::updateParameter(const QString &name, double value) {
    ParamField *field = fields()->byName(name);
    // A name without a field becomes an already failed future, so it takes the same path through
    // the error toast and the caller's future as a failed write.
    QFuture<void> write = field ? field->write(value, /*rangeConfirmed=*/true)
                                : QtFuture::makeExceptionalFuture(ParamWriteError(ParamWriteError::NotPresent, name));
    Completer<void> done;
    whenFinished(write, this, [this, done, field, name, value](QFuture<void> f) mutable {
        if (const std::exception_ptr error = futureException(f)) {
            FcErrorHandler::handleError(error);
            done.fail(error);
            return;
        }
        // Once the tab is closed the map is left alone, but the reboot notice and the caller's
        // completion still follow.
        if (isOpen()) {
            m_parameters.put(Parameter(name, value, QString(), 0, 0, 9));
            emit parametersChanged();
        }
        // A null field cannot get here, because its future failed and the error branch above has
        // returned.
        if (field->rebootRequired())
            UiUtil::showInfoSnackBar(AppTranslations::trParams(QStringLiteral("param_field.reboot_required"),
                                                               {{QStringLiteral("name"), name}}));
        done.complete();
    });
    return done.future();
}
