/*
 * Works out which firmware family the vehicle runs, shows its flight-mode slots, mode channel and
 * simple-mode masks, and writes changes to them. The base class calls copy() at the start and
 * after each refresh; the first call detects the family and hooks the telemetry signals, and later
 * ones read the parameters again. The mode channel picks one RC value, which a periodic task turns
 * into the active slot. Writes go through updateParameter(), whose confirmed values sit in
 * m_localParameters and win in getParameter() until onParametersUpdate() drops them.
 */
#include "mode_settings_controller.h"

#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"
#include "utils/url_opener_util.h"

#include <array>
#include <cmath>
#include <memory>

namespace {

// The documentation of ArduCopter's simple and super simple modes.
constexpr const char *kHelpUrl = "https://ardupilot.org/copter/docs/simpleandsuper-simple-modes.html";

// Both parameters are bit masks with one bit per mode slot: bit 0 is the first slot. Their
// presence also tells a copter from a plane in detectByParameters().
const QString kSimple = QStringLiteral("SIMPLE");
const QString kSuperSimple = QStringLiteral("SUPER_SIMPLE");
constexpr int kErrorToastMs = 3000;
// As a PWM value this means that the channel carries nothing; positionOfPwm() rejects it and
// everything above it.
constexpr int kUnusedChannel = 65535;

ModeOption opt(int value, const char *key) { return ModeOption{value, QString::fromLatin1(key)}; }

const std::array<ModeOption, 24> &planeModes() {
    // The table must be static: modeTable() hands out a span into it, which would dangle if the
    // array were rebuilt for each call. The numbers have gaps (9 and 16 here), so an entry is
    // found by its value and not by its index.
    static const std::array<ModeOption, 24> table = {
        opt(0, "fc.mode.type.manual"),      opt(1, "fc.mode.type.circle"),      opt(2, "fc.mode.type.stabilize"),
        opt(3, "fc.mode.type.training"),    opt(4, "fc.mode.type.acro"),        opt(5, "fc.mode.type.fbwa"),
        opt(6, "fc.mode.type.fbwb"),        opt(7, "fc.mode.type.cruise"),      opt(8, "fc.mode.type.autotune"),
        opt(10, "fc.mode.type.auto"),       opt(11, "fc.mode.type.rtl"),        opt(12, "fc.mode.type.loiter"),
        opt(13, "fc.mode.type.takeoff"),    opt(14, "fc.mode.type.avoid_adsb"), opt(15, "fc.mode.type.guided"),
        opt(17, "fc.mode.type.qstabilize"), opt(18, "fc.mode.type.qhover"),     opt(19, "fc.mode.type.qloiter"),
        opt(20, "fc.mode.type.qland"),      opt(21, "fc.mode.type.qrtl"),       opt(22, "fc.mode.type.qautotune"),
        opt(23, "fc.mode.type.qacro"),      opt(24, "fc.mode.type.thermal"),    opt(25, "fc.mode.type.loiter_to_qland"),
    };
    return table;
}

const std::array<ModeOption, 12> &roverModes() {
    static const std::array<ModeOption, 12> table = {
        opt(0, "fc.mode.type.manual"),     opt(1, "fc.mode.type.acro"),    opt(3, "fc.mode.type.steering"),
        opt(4, "fc.mode.type.hold"),       opt(5, "fc.mode.type.loiter"),  opt(6, "fc.mode.type.follow"),
        opt(7, "fc.mode.type.simple"),     opt(10, "fc.mode.type.auto"),   opt(11, "fc.mode.type.rtl"),
        opt(12, "fc.mode.type.smart_rtl"), opt(15, "fc.mode.type.guided"), opt(16, "fc.mode.type.initializing"),
    };
    return table;
}

// ArduCopter's own numbers (its FLTMODEn documentation).
const std::array<ModeOption, 25> &copterModes() {
    static const std::array<ModeOption, 25> table = {
        opt(0, "fc.mode.type.stabilize"),  opt(1, "fc.mode.type.acro"),        opt(2, "fc.mode.type.alt_hold"),
        opt(3, "fc.mode.type.auto"),       opt(4, "fc.mode.type.guided"),      opt(5, "fc.mode.type.loiter"),
        opt(6, "fc.mode.type.rtl"),        opt(7, "fc.mode.type.circle"),      opt(9, "fc.mode.type.land"),
        opt(11, "fc.mode.type.drift"),     opt(13, "fc.mode.type.sport"),      opt(14, "fc.mode.type.flip"),
        opt(15, "fc.mode.type.autotune"),  opt(16, "fc.mode.type.pos_hold"),   opt(17, "fc.mode.type.brake"),
        opt(18, "fc.mode.type.throw"),     opt(19, "fc.mode.type.avoid_adsb"), opt(20, "fc.mode.type.guided_nogps"),
        opt(21, "fc.mode.type.smart_rtl"), opt(22, "fc.mode.type.flowhold"),   opt(23, "fc.mode.type.follow"),
        opt(24, "fc.mode.type.zigzag"),    opt(25, "fc.mode.type.systemid"),   opt(26, "fc.mode.type.autorotate"),
        opt(27, "fc.mode.type.auto_rtl"),
    };
    return table;
}

const std::array<ModeOption, 14> &px4Modes() {
    static const std::array<ModeOption, 14> table = {
        opt(0, "fc.mode.type.manual"),         opt(1, "fc.mode.type.alt_control"),
        opt(2, "fc.mode.type.pos_control"),    opt(3, "fc.mode.type.auto_mission"),
        opt(4, "fc.mode.type.auto_loiter"),    opt(5, "fc.mode.type.auto_rtl"),
        opt(6, "fc.mode.type.acro"),           opt(7, "fc.mode.type.offboard"),
        opt(8, "fc.mode.type.stabilized"),     opt(9, "fc.mode.type.rattitude"),
        opt(10, "fc.mode.type.takeoff"),       opt(11, "fc.mode.type.land"),
        opt(12, "fc.mode.type.follow_target"), opt(13, "fc.mode.type.precision_land"),
    };
    return table;
}

// The value is the channel number as the parameter stores it, with 0 for no channel. pickChannel()
// accepts nothing outside this table.
const std::array<ModeOption, 17> &channelTable() {
    static const std::array<ModeOption, 17> table = {
        opt(0, "fc.mode.channel.disabled"), opt(1, "fc.mode.channel.ch1"),   opt(2, "fc.mode.channel.ch2"),
        opt(3, "fc.mode.channel.ch3"),      opt(4, "fc.mode.channel.ch4"),   opt(5, "fc.mode.channel.ch5"),
        opt(6, "fc.mode.channel.ch6"),      opt(7, "fc.mode.channel.ch7"),   opt(8, "fc.mode.channel.ch8"),
        opt(9, "fc.mode.channel.ch9"),      opt(10, "fc.mode.channel.ch10"), opt(11, "fc.mode.channel.ch11"),
        opt(12, "fc.mode.channel.ch12"),    opt(13, "fc.mode.channel.ch13"), opt(14, "fc.mode.channel.ch14"),
        opt(15, "fc.mode.channel.ch15"),    opt(16, "fc.mode.channel.ch16"),
    };
    return table;
}

// Guards the writes: a number from the view that the table does not list is never sent. An empty
// table, as for an unknown family, accepts nothing.
bool inTable(std::span<const ModeOption> table, int value) {
    for (const ModeOption &o : table)
        if (o.value == value)
            return true;
    return false;
}

// Keeps the table's order, so the view lists the options as they are written above.
QVariantList toVariants(std::span<const ModeOption> table) {
    QVariantList list;
    for (const ModeOption &o : table)
        list.append(QVariant::fromValue(o));
    return list;
}

// Parameters hold doubles while the tables and masks use int. The clamp keeps a huge value from
// overflowing the conversion: 5000000000 becomes INT32_MAX.
int wholeOf(double value) {
    const qint64 v = NumberFormatUtil::truncToInt(value);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v);
}

} // namespace

// The tab passes an empty field table because it handles its parameters by name. With CopyOnly it
// starts no load of its own, so the load error text can stay empty.
ModeSettingsController::ModeSettingsController(ParamFieldEnv env, QObject *parent)
    : FcTabController(std::move(env), {}, {Fill::CopyOnly, WritePath::Service, QString()}, parent) {}

// ---- Rules

FirmwareType ModeSettingsController::detectByParameters(const sv::ObservableList<Parameter> &parameters) {
    // The first name that fits one of the three patterns decides, in list order. With FLTMODE1 and
    // no simple-mode parameter in the list the answer is a plane, which can change to a copter
    // once more parameters have arrived.
    for (const Parameter &p : parameters) {
        const QString &name = p.name();
        if (name.startsWith(QLatin1String("COM_FLTMODE")))
            return FirmwareType::px4;
        if (name.startsWith(QLatin1String("MODE")) && name.contains(QLatin1String("MODE1")))
            return FirmwareType::arduRover;
        if (name.startsWith(QLatin1String("FLTMODE"))) {
            // Planes and copters share the FLTMODE names, so the whole list is searched again for
            // a simple-mode parameter, which may stand before or after this entry.
            for (const Parameter &q : parameters)
                if (q.name() == kSimple || q.name() == kSuperSimple)
                    return FirmwareType::arduCopter;
            return FirmwareType::arduPlane;
        }
    }
    return FirmwareType::unknown;
}

FirmwareType ModeSettingsController::detectFirmwareType(const QString &vehicleType, const QString &autopilotType,
                                                        const sv::ObservableList<Parameter> &parameters) {
    // What the vehicle says about itself outranks its parameter names; these are looked at only
    // when the identity leaves the family open.
    const FirmwareType type = detectByIdentity(vehicleType, autopilotType);
    return type != FirmwareType::unknown ? type : detectByParameters(parameters);
}

FirmwareType ModeSettingsController::detectByIdentity(const QString &vehicleType, const QString &autopilotType) {
    // Both texts are compared in lower case, so "ArduCopter" and "arducopter" give the same
    // family.
    const QString vehicle = vehicleType.toLower();
    const QString autopilot = autopilotType.toLower();
    // Tested before the vehicle type, so a PX4 autopilot gives px4 even when the vehicle is
    // reported as "quadcopter".
    if (autopilot.contains(QLatin1String("px4")))
        return FirmwareType::px4;
    // Short names such as "plane" or "quadcopter" count only when the autopilot text contains
    // "ardupilot". With an empty autopilot text "arducopter" is still recognised by its "ardu"
    // start, while "quadcopter" falls through to unknown.
    if (autopilot.contains(QLatin1String("ardupilot")) || vehicle.startsWith(QLatin1String("ardu"))) {
        if (vehicle == QLatin1String("arduplane") || vehicle == QLatin1String("plane"))
            return FirmwareType::arduPlane;
        if (vehicle == QLatin1String("ardurover") || vehicle == QLatin1String("rover"))
            return FirmwareType::arduRover;
        if (vehicle == QLatin1String("arducopter") || vehicle == QLatin1String("copter") ||
            vehicle == QLatin1String("quadcopter") || vehicle == QLatin1String("helicopter"))
            return FirmwareType::arduCopter;
    }
    // Unknown is a normal result here: it tells the callers to try the parameter names instead.
    return FirmwareType::unknown;
}

std::optional<int> ModeSettingsController::positionOfPwm(double pwm) {
    if (!(pwm > 0))
        return std::nullopt; // 0 and not-a-number
    // The fraction is dropped before the limits are compared, so 1230.7 still belongs to position
    // 0, and 0.5 becomes 0 and gives no position.
    const qint64 p = NumberFormatUtil::truncToInt(pwm);
    if (p <= 0 || p >= kUnusedChannel)
        return std::nullopt;
    // Each limit is the last value of its position, and the tests must stay in ascending order.
    // For example 1230 gives 0, 1231 gives 1, 1500 gives 3, 1749 gives 4 and 1750 gives 5.
    if (p <= 1230)
        return 0;
    if (p <= 1360)
        return 1;
    if (p <= 1490)
        return 2;
    if (p <= 1620)
        return 3;
    if (p <= 1749)
        return 4;
    return 5;
}

std::span<const ModeOption> ModeSettingsController::modeTable(FirmwareType type) {
    switch (type) {
        case FirmwareType::arduPlane: return planeModes();
        case FirmwareType::arduRover: return roverModes();
        case FirmwareType::arduCopter: return copterModes();
        case FirmwareType::px4: return px4Modes();
        case FirmwareType::unknown: break;
    }
    // An unknown family has an empty table: the view gets no modes to offer and pickMode() refuses
    // every number.
    return {};
}

QStringList ModeSettingsController::slotNames(FirmwareType type) {
    // Plane, copter and unknown all end up with FLTMODE, so the slots have names even before a
    // family is found.
    const char *prefix = type == FirmwareType::arduRover ? "MODE"
                         : type == FirmwareType::px4     ? "COM_FLTMODE"
                                                         : "FLTMODE";
    QStringList names;
    // Parameter names count from 1 while slots count from 0: slot 0 of a rover is MODE1 and slot 2
    // is MODE3.
    for (int n = 1; n <= kSlotCount; ++n)
        names << QString::fromLatin1(prefix) + QString::number(n);
    return names;
}

QString ModeSettingsController::channelParameterName(FirmwareType type) {
    return type == FirmwareType::arduRover ? QStringLiteral("MODE_CH") : QStringLiteral("FLTMODE_CH");
}

// Flag n sets bit n, so {true, false, true} gives 1 + 4 = 5. The list must stay shorter than the
// 32 bits of an int.
int ModeSettingsController::maskOf(std::span<const bool> flags) {
    int mask = 0;
    for (size_t n = 0; n < flags.size(); ++n)
        if (flags[n])
            mask |= 1 << n;
    return mask;
}

bool ModeSettingsController::isModeCompatibleWithSimple(const QString &modeText) const {
    if (m_firmwareType != FirmwareType::arduCopter)
        return false;
    static const char *const kinds[] = {"althold", "auto", "autotune", "land",      "loiter",   "ofloiter",
                                        "poshold", "rtl",  "sport",    "stabilize", "flowhold", "zigzag"};
    const QString text = modeText.toLower();
    for (const char *k : kinds)
        if (text.contains(QLatin1String(k)))
            return true;
    return false;
}

// ---- What the view reads

QVariantList ModeSettingsController::modeOptions() const { return toVariants(modeTable(m_firmwareType)); }

QVariantList ModeSettingsController::channelOptions() const { return toVariants(channelTable()); }

QString ModeSettingsController::helpUrl() const { return QString::fromLatin1(kHelpUrl); }

std::optional<Parameter> ModeSettingsController::getParameter(const QString &name) const {
    // A value confirmed by a write comes first, because the vehicle's record may still hold the
    // old one. Without a local entry the telemetry record answers, and a name in neither gives
    // nullopt.
    if (const auto it = m_localParameters.constFind(name); it != m_localParameters.constEnd())
        return *it;
    if (!telemetry())
        return std::nullopt;
    const TelemetryData &data = telemetry()->telemetryData();
    const int index = data.parameterIndex(name);
    if (index < 0)
        return std::nullopt;
    return data.parameters().at(index);
}

int ModeSettingsController::channelValue() const {
    const std::optional<Parameter> p = getParameter(modeChannelName());
    // -1 marks a channel parameter that is not known yet; 0 is taken, as it means disabled.
    return p ? wholeOf(p->value()) : -1;
}

QVariantList ModeSettingsController::slotValues() const {
    QVariantList values;
    for (const QString &name : modeParameterNames()) {
        const std::optional<Parameter> p = getParameter(name);
        // An unknown slot still gets an entry, -1, so that an index in the list stays the slot
        // number. 0 could not serve, since it is a real mode in each family.
        values << (p ? wholeOf(p->value()) : -1);
    }
    return values;
}

// ---- Following the vehicle

void ModeSettingsController::onStart() {
    // Makes copy() take this path only once; a second run would connect the signals again and add
    // another polling task.
    m_listening = true;
    TelemetryData &data = telemetry()->telemetryData();
    // close() does not undo these connections. The handlers test isOpen() themselves and do
    // nothing once the tab is closed.
    connect(&data, &TelemetryData::vehicleTypeChanged, this, &ModeSettingsController::detectFirmware);
    connect(&data, &TelemetryData::autopilotTypeChanged, this, &ModeSettingsController::detectFirmware);
    connect(&data, &TelemetryData::rcChannelsChanged, this, &ModeSettingsController::onRcChannelsUpdate);
    // The active slot follows by polling the stored PWM, not with each RC message. keep() hands
    // the task to the base class, so close() stops it.
    keep(sv::Scheduler::current().periodic(kPollMs, this, [this] { updateCurrentMode(); }));
    // Reads the channels already received, without waiting for the next change signal.
    onRcChannelsUpdate();
}

void ModeSettingsController::copy() {
    if (!isOpen() || !telemetry())
        return;
    if (!m_listening) {
        // The family comes first: finding one also reads the mode channel, which onStart() needs
        // to pick the right RC value.
        detectFirmware();
        onStart();
    } else if (m_detectedByParameters) {
        // The identity did not decide: each new list may (a copter's SIMPLE arrives after FLTMODE1).
        detectFirmware();
    }
    // Runs on each refresh, even when the family stays the same, since the slot values may have
    // changed.
    onParametersUpdate();
}

void ModeSettingsController::detectFirmware() {
    if (!isOpen())
        return;
    const TelemetryData &data = telemetry()->telemetryData();
    // The identity result is kept apart from the final type, because copy() needs to know whether
    // it was the identity that decided. This is why detectFirmwareType() is not called here.
    const FirmwareType byIdentity = detectByIdentity(data.vehicleType(), data.autopilotType());
    const FirmwareType type = byIdentity != FirmwareType::unknown ? byIdentity : detectByParameters(data.parameters());
    // Also true when neither way found a family, so the next parameter list gets another try.
    m_detectedByParameters = byIdentity == FirmwareType::unknown;
    // The comparison has to come before setFirmwareType(), which stores the new type; afterwards
    // the two would always be equal.
    if (type != m_firmwareType)
        LogUtil::d(QStringLiteral("检测到固件类型: ") + firmwareTypeToString(type) + QStringLiteral(", 载具: ") +
                   data.vehicleType().toLower() + QStringLiteral(", 飞控: ") + data.autopilotType().toLower());
    setFirmwareType(type);
}

void ModeSettingsController::setFirmwareType(FirmwareType type) {
    if (type == m_firmwareType)
        return;
    // Stored before the signal goes out, so that a listener which reads modeOptions() gets the new
    // family's table.
    m_firmwareType = type;
    emit firmwareTypeChanged();
    onParametersUpdate(); // the other family's names
}

void ModeSettingsController::onParametersUpdate() {
    const QString channelName = modeChannelName();
    // The vehicle's read-back replaces the tab's record of a write.
    for (const QString &name : modeParameterNames())
        m_localParameters.remove(name);
    // The local entries must go before the reads below, or getParameter() would return the tab's
    // own written value instead of the vehicle's report.
    for (const QString &name : {channelName, kSimple, kSuperSimple})
        m_localParameters.remove(name);
    // When the record lacks the channel parameter, for example after it was cleared, the last
    // known channel stays in place.
    if (const std::optional<Parameter> channel = getParameter(channelName)) {
        setModeChannel(wholeOf(channel->value()));
        // A new channel number points at another RC value, so the PWM is fetched again at once.
        onRcChannelsUpdate();
    }
    if (m_firmwareType == FirmwareType::arduCopter) {
        // 0x3f keeps the six slot bits and drops the rest: 69 (binary 1000101) becomes 5, which is
        // the first and third slot.
        if (const std::optional<Parameter> p = getParameter(kSimple))
            setSimpleMask(wholeOf(p->value()) & 0x3f);
        if (const std::optional<Parameter> p = getParameter(kSuperSimple))
            setSuperSimpleMask(wholeOf(p->value()) & 0x3f);
    }
    emit valuesChanged();
}

void ModeSettingsController::onRcChannelsUpdate() {
    if (!isOpen())
        return;
    const sv::ObservableList<int> &channels = telemetry()->telemetryData().rcChannels();
    const int channel = modeChannel();
    // Channel numbers start at 1 and the list at 0: channel 5 reads entry 4. The test keeps 0
    // (disabled) and channels beyond the received list from indexing outside it.
    if (channel > 0 && channel <= int(channels.size()))
        setModeChannelPwm(double(channels.at(channel - 1)));
}

void ModeSettingsController::updateCurrentMode() {
    if (!isOpen())
        return;
    // An unused channel (0 or 65535) selects no position.
    const std::optional<int> position = positionOfPwm(modeChannelPwm());
    // -1 stands for no active slot.
    setCurrentModeIndex(position.value_or(-1));
}

// ---- Writes

Parameter ModeSettingsController::localRecord(const QString &name, double value) const {
    struct Row {
        const char *name;
        const char *key;
        double max;
    };
    static const Row rows[] = {
        {"FLTMODE1", "fc.param.desc.fltmode1", 25},
        {"FLTMODE2", "fc.param.desc.fltmode2", 25},
        {"FLTMODE3", "fc.param.desc.fltmode3", 25},
        {"FLTMODE4", "fc.param.desc.fltmode4", 25},
        {"FLTMODE5", "fc.param.desc.fltmode5", 25},
        {"FLTMODE6", "fc.param.desc.fltmode6", 25},
        {"MODE1", "fc.param.desc.mode1", 25},
        {"MODE2", "fc.param.desc.mode2", 25},
        {"MODE3", "fc.param.desc.mode3", 25},
        {"MODE4", "fc.param.desc.mode4", 25},
        {"MODE5", "fc.param.desc.mode5", 25},
        {"MODE6", "fc.param.desc.mode6", 25},
        {"COM_FLTMODE1", "fc.param.desc.com_fltmode1", 25},
        {"COM_FLTMODE2", "fc.param.desc.com_fltmode2", 25},
        {"COM_FLTMODE3", "fc.param.desc.com_fltmode3", 25},
        {"COM_FLTMODE4", "fc.param.desc.com_fltmode4", 25},
        {"COM_FLTMODE5", "fc.param.desc.com_fltmode5", 25},
        {"COM_FLTMODE6", "fc.param.desc.com_fltmode6", 25},
        {"FLTMODE_CH", "fc.param.desc.fltmode_ch", kMaxChannel},
        {"MODE_CH", "fc.param.desc.mode_ch", kMaxChannel},
        {"SIMPLE", "fc.param.desc.simple", 63},
        {"SUPER_SIMPLE", "fc.param.desc.super_simple", 63},
    };
    // The whole name must match, so MODE1 does not pick the row of FLTMODE1. A name without a row
    // still gets a record, with an empty description and 0 as its limit.
    for (const Row &row : rows)
        if (name == QLatin1String(row.name))
            return Parameter(name, value, AppTranslations::tr(QString::fromLatin1(row.key)), 0, row.max, 3);
    return Parameter(name, value, QString(), 0, 0, 3);
}

QFuture<void> ModeSettingsController::updateParameter(const QString &name, double value) {
    Completer<void> done;
    // The caller gets a future of its own, completed only after the local record is in place. A
    // failure is logged here and passed on with the same error, so showing it is left to the
    // caller.
    whenFinished(writeParameter(name, value), this, [this, done, name, value](QFuture<void> f) mutable {
        if (const std::exception_ptr error = futureException(f)) {
            LogUtil::d(FcErrorHandler::message(ParamWriteError::textOf(error)));
            done.fail(error);
            return;
        }
        // Confirmed by the vehicle: shown until its next report replaces it.
        m_localParameters.insert(name, localRecord(name, value));
        emit valuesChanged();
        done.complete();
    });
    return done.future();
}

// Only writes to the log; the pick goes ahead whatever is found here.
void ModeSettingsController::logPick(int value, std::span<const ModeOption> table) {
    if (m_firmwareType != FirmwareType::arduCopter)
        return;
    for (const ModeOption &o : table) {
        if (o.value != value)
            continue;
        LogUtil::d(QStringLiteral("模式 ") + o.key + QStringLiteral(" ") +
                   (isModeCompatibleWithSimple(o.key) ? QStringLiteral("支持") : QStringLiteral("不支持")) +
                   QStringLiteral(" Simple 模式"));
        return;
    }
}

void ModeSettingsController::pickChannel(int channel) {
    // Rejects numbers outside 0 to 16 before anything is sent.
    if (!inTable(channelTable(), channel))
        return;
    logPick(channel, channelTable());
    // Nothing is changed ahead of the answer: channelValue() keeps the old number until the
    // vehicle confirms, so a failed write needs only the toast.
    whenFinished(updateParameter(modeChannelName(), channel), this, [](QFuture<void> f) {
        if (const std::exception_ptr error = futureException(f))
            FcErrorHandler::handleError(error);
    });
}

void ModeSettingsController::pickMode(int slot, int mode) {
    const std::span<const ModeOption> table = modeTable(m_firmwareType);
    if (slot < 0 || slot >= kSlotCount || !inTable(table, mode))
        return; // no family known, or a number the family lacks
    logPick(mode, table);
    // The slot counts from 0 and so indexes the name list directly: slot 2 on a copter writes
    // FLTMODE3.
    whenFinished(updateParameter(modeParameterNames().at(slot), mode), this, [](QFuture<void> f) {
        if (const std::exception_ptr error = futureException(f))
            FcErrorHandler::handleError(error);
    });
}

QList<QPair<QString, int>> ModeSettingsController::simpleWrites() const {
    QList<QPair<QString, int>> writes;
    if (m_firmwareType != FirmwareType::arduCopter)
        return writes;
    // Only presence is tested, not change: a mask equal to the stored one is written as well. A
    // parameter the vehicle has not reported is left out, and other families get an empty list.
    if (getParameter(kSimple))
        writes.append({kSimple, simpleMask()});
    if (getParameter(kSuperSimple))
        writes.append({kSuperSimple, superSimpleMask()});
    return writes;
}

// Puts the masks back to the last known values after a failed write. If SIMPLE was confirmed and
// SUPER_SIMPLE refused, the first keeps its new value through the local record and the second
// returns to the old one.
void ModeSettingsController::resyncMasks() {
    if (const std::optional<Parameter> p = getParameter(kSimple))
        setSimpleMask(wholeOf(p->value()) & 0x3f);
    if (const std::optional<Parameter> p = getParameter(kSuperSimple))
        setSuperSimpleMask(wholeOf(p->value()) & 0x3f);
}

// Both masks, started in order without waiting for each other; the future fails with the names
// that were not written, joined by ", ".
QFuture<void> ModeSettingsController::writeMasks() {
    const QList<QPair<QString, int>> writes = simpleWrites();
    Completer<void> done;
    // Without this no callback would ever run, and the returned future would stay unfinished.
    if (writes.isEmpty()) {
        done.complete();
        return done.future();
    }
    struct Round {
        int left = 0;
        QStringList failed;
    };
    // Shared by the callbacks, which run after this function has returned.
    auto round = std::make_shared<Round>();
    // The full count is set before the first write starts; counting up inside the loop could let
    // an early answer end the round too soon.
    round->left = int(writes.size());
    for (const QPair<QString, int> &write : writes) {
        const QString name = write.first;
        whenFinished(updateParameter(name, write.second), this, [this, done, round, name](QFuture<void> f) mutable {
            if (futureException(f))
                round->failed << name;
            // With two writes the first answer brings the count from 2 to 1 and returns; the
            // second reaches 0 and settles the future, in whichever order they arrive.
            if (--round->left > 0)
                return;
            if (round->failed.isEmpty()) {
                done.complete();
                return;
            }
            // Done after the last answer, when it is settled which writes went through, and before
            // the future fails, so error handlers already see the corrected masks.
            resyncMasks();
            done.fail(ParamWriteError(ParamWriteError::Refused, round->failed.join(QStringLiteral(", "))));
        });
    }
    return done.future();
}

void ModeSettingsController::setSimpleMode(int slot, bool super, bool on) {
    if (slot < 0 || slot >= kSlotCount || m_firmwareType != FirmwareType::arduCopter)
        return;
    // Slot 2 gives bit 4. With a mask of 9, switching it on gives 13, and switching it off again
    // gives 9; the other slots keep their bits.
    const int bit = 1 << slot;
    if (super)
        setSuperSimpleMask(on ? superSimpleMask() | bit : superSimpleMask() & ~bit);
    else
        setSimpleMask(on ? simpleMask() | bit : simpleMask() & ~bit);
    // The mask is changed before this call because simpleWrites() reads the values to send from
    // it. If a write fails, writeMasks() takes the change back.
    whenFinished(writeMasks(), this, [](QFuture<void> f) {
        if (const std::exception_ptr error = futureException(f))
            FcErrorHandler::handleError(error);
    });
}

void ModeSettingsController::saveAll() {
    // Tested first because writeMasks() completes at once with nothing to write, which would show
    // the "saved" toast although nothing was sent.
    if (simpleWrites().isEmpty()) {
        UiUtil::showInfoSnackBar(AppTranslations::tr(QStringLiteral("fc.mode.nothing_to_save")));
        return;
    }
    whenFinished(writeMasks(), this, [](QFuture<void> f) {
        const std::exception_ptr error = futureException(f);
        if (!error) {
            UiUtil::instance().show(QStringLiteral("success"),
                                    AppTranslations::tr(QStringLiteral("fc.mode.simple_modes_saved")));
            return;
        }
        QString names;
        // An exception_ptr cannot be read directly, so it is thrown again to reach the names that
        // writeMasks() joined. Another kind of exception leaves the names empty, and the toast
        // still appears.
        try {
            std::rethrow_exception(error);
        } catch (const ParamWriteError &e) {
            names = e.detail();
        } catch (...) {
        }
        UiUtil::showErrorSnackBar(
            AppTranslations::trParams(QStringLiteral("fc.mode.save_failed"), {{QStringLiteral("names"), names}}));
    });
}

void ModeSettingsController::openHelp() {
    const QString url = helpUrl();
    // Nothing is shown when the page opens; the rest handles a failure by giving the user the
    // address to read.
    if (UrlOpenerUtil::open(url))
        return;
    QString text = AppTranslations::tr(QStringLiteral("fc.error.cannot_open_url"));
    text.replace(QStringLiteral("{url}"), url);
    // An error toast held for 3 s (an address takes longer to read than the kind's 2 s).
    const QString kind = QStringLiteral("error");
    // The signal is emitted directly because it takes the display time, which showErrorSnackBar()
    // is not given.
    emit UiUtil::instance().toastRequested(kind, AppTranslations::tr(kind), text, kErrorToastMs);
}
