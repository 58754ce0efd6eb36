/*
 * Holds the failsafe values of a vehicle as tab fields, offers the choices for them and sends
 * edits back to the vehicle. Two tables keyed by the same ids drive it: kFields says which
 * parameter names a value may have, kRules how it is written and which typed numbers are accepted.
 * Each copy() works out the vehicle's family again, which selects the choice tables, and marks the
 * tab as loaded once its conditions are met. Typed text passes through submitText() and choices
 * through the setters; both end in write(), which picks the parameter name, logs a failure and
 * ends the edit.
 */
#include "failsafe_settings_controller.h"

#include "pages/fc_settings/mode_settings_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "utils/future_util.h"
#include "utils/log_util.h"

#include <cmath>
#include <limits>

namespace {

// As an upper bound this makes the "greater than max" test in submitText() false for every number,
// so unbounded rows need no special case.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// The order of names in a row matters beyond lookup: writeName() falls back to the first or the
// last of them while the vehicle has none. Reordering a row therefore redirects such writes. An id
// has to be spelled the same here, in kRules and in the setters, because they are matched as text.
constexpr ParamFieldSpec kFields[] = {
    {"gcsFailsafeAction", {"FS_GCS_ENABLE", "FS_GCS_ENABL"}, ParamField::Choice, 0},
    {"gcsTimeout", {"FS_GCS_TIMEOUT"}, ParamField::Real, 5.0},
    {"throttleFailsafeEnable", {"FS_THR_ENABLE", "THR_FAILSAFE"}, ParamField::Choice, 0},
    {"throttleFailsafeValue", {"FS_THR_VALUE", "THR_FS_VALUE"}, ParamField::Whole, 975},
    {"batteryFailsafeAction", {"BATT_FS_LOW_ACT", "FS_BATT_ENABLE"}, ParamField::Choice, 0},
    {"batteryLowVoltage", {"LOW_VOLT", "FS_BATT_VOLTAGE", "BATT_LOW_VOLT"}, ParamField::Real, 10.5},
    {"batteryLowMah", {"FS_BATT_MAH", "BATT_LOW_MAH"}, ParamField::Whole, 0},
    {"longAction", {"FS_LONG_ACTN"}, ParamField::Choice, 0},
    {"longTimeout", {"FS_LONG_TIMEOUT"}, ParamField::Real, 20.0},
    {"shortAction", {"FS_SHORT_ACTN"}, ParamField::Choice, 0},
    {"shortTimeout", {"FS_SHORT_TIMEOUT"}, ParamField::Real, 1.5},
};

// How each value is written: the log text of a failed write, where a write goes while the vehicle
// has none of the names, and for number fields which typed entries are accepted (from `min`, open
// or closed, up to `max` inclusive).
struct WriteRule {
    const char *id;
    const char *errorText;
    // True picks the last name of the kFields row when none is present, false the first.
    bool absentWritesLast;
    // False makes submitText() refuse the field whatever the text, so min and max of such a row
    // are never read.
    bool typed;
    double min;
    // An open minimum refuses the bound itself: with min 0, a timeout of 0 is rejected, while
    // batteryLowMah has a closed minimum and accepts 0.
    bool minOpen;
    double max;
};

// Each id of kFields needs a row here, since write() and submitText() do nothing for an id without
// one. The throttle value shows a range closed at both ends: 800 and 1200 are accepted, 799 and
// 1201 are not.
constexpr WriteRule kRules[] = {
    {"gcsFailsafeAction", "设置GCS失控保护动作错误: ", false, false, 0, false, 0},
    {"gcsTimeout", "设置GCS失控超时时间错误: ", false, true, 0, true, kNoLimit},
    {"throttleFailsafeEnable", "设置油门失控使能错误: ", false, false, 0, false, 0},
    {"throttleFailsafeValue", "设置油门失控值错误: ", false, true, 800, false, 1200},
    {"batteryFailsafeAction", "设置电池失控动作错误: ", true, false, 0, false, 0},
    {"batteryLowVoltage", "设置电池低电压阈值错误: ", true, true, 0, true, kNoLimit},
    {"batteryLowMah", "设置电池低容量阈值错误: ", true, true, 0, false, kNoLimit},
    {"longAction", "设置长失控动作错误: ", false, false, 0, false, 0},
    {"longTimeout", "设置长失控超时时间错误: ", false, true, 0, true, kNoLimit},
    {"shortAction", "设置短失控动作错误: ", false, false, 0, false, 0},
    {"shortTimeout", "设置短失控超时时间错误: ", false, true, 0, true, kNoLimit},
};

// The result points into a constant table, so it stays valid for the whole run; null means the id
// has no row.
const WriteRule *ruleOf(const QString &id) {
    for (const WriteRule &r : kRules)
        if (id == QLatin1String(r.id))
            return &r;
    return nullptr;
}

struct Option {
    int value;
    const char *key;
};

// Taking the table by reference lets the compiler deduce its length, so rows can be added without
// updating a count. Row order becomes the display order.
template <std::size_t N>
QVariantList optionList(const Option (&table)[N]) {
    QVariantList list;
    for (const Option &o : table)
        list.append(QVariant::fromValue(FailsafeOption{o.value, QString::fromLatin1(o.key)}));
    return list;
}

constexpr Option kGcsActions[] = {
    {0, "fc.failsafe.gcs.action.disabled"},       {1, "fc.failsafe.gcs.action.rtl"},
    {2, "fc.failsafe.gcs.action.continue"},       {3, "fc.failsafe.gcs.action.smart_rtl"},
    {4, "fc.failsafe.gcs.action.smart_rtl_land"}, {5, "fc.failsafe.gcs.action.land"},
    {6, "fc.failsafe.gcs.action.auto_rtl"},       {7, "fc.failsafe.gcs.action.brake_land"},
};
constexpr Option kThrottleEnable[] = {{0, "fc.failsafe.disabled"}, {1, "fc.failsafe.enabled"}};
// Here 1 is land and 2 is rtl; kPlaneBatteryActions has them the other way round. Showing the
// wrong table would make the user send the opposite action.
constexpr Option kBatteryActions[] = {
    {0, "fc.failsafe.battery.action.none"},
    {1, "fc.failsafe.battery.action.land"},
    {2, "fc.failsafe.battery.action.rtl"},
    {3, "fc.failsafe.battery.action.smart_rtl"},
    {4, "fc.failsafe.battery.action.smart_rtl_land"},
    {5, "fc.failsafe.battery.action.terminate"},
};
constexpr Option kLongActions[] = {
    {0, "fc.failsafe.long.action.continue"},  {1, "fc.failsafe.long.action.rtl"},  {2, "fc.failsafe.long.action.glide"},
    {3, "fc.failsafe.long.action.parachute"}, {4, "fc.failsafe.long.action.auto"},
};
// A plane's firmware numbers these differently (its own parameter documentation).
constexpr Option kPlaneGcsActions[] = {
    {0, "fc.failsafe.gcs.action.disabled"},
    {1, "fc.failsafe.gcs.action.heartbeat"},
    {2, "fc.failsafe.gcs.action.heartbeat_rssi"},
    {3, "fc.failsafe.gcs.action.heartbeat_auto"},
};
constexpr Option kPlaneThrottleEnable[] = {
    {0, "fc.failsafe.disabled"}, {1, "fc.failsafe.enabled"}, {2, "fc.failsafe.enabled_no_action"}};
constexpr Option kPlaneBatteryActions[] = {
    {0, "fc.failsafe.battery.action.none"},         {1, "fc.failsafe.battery.action.rtl"},
    {2, "fc.failsafe.battery.action.land"},         {3, "fc.failsafe.battery.action.terminate"},
    {4, "fc.failsafe.battery.action.qland"},        {5, "fc.failsafe.battery.action.parachute"},
    {6, "fc.failsafe.battery.action.loiter_qland"}, {7, "fc.failsafe.battery.action.autoland_rtl"},
};
constexpr Option kPlaneLongActions[] = {
    {0, "fc.failsafe.long.action.continue"}, {1, "fc.failsafe.long.action.rtl"},
    {2, "fc.failsafe.long.action.glide"},    {3, "fc.failsafe.long.action.parachute"},
    {4, "fc.failsafe.long.action.auto"},     {5, "fc.failsafe.long.action.autoland"},
};
// This table has no plane counterpart, which is why its getter is static and needs no change
// signal.
constexpr Option kShortActions[] = {
    {0, "fc.failsafe.short.action.circle"},        {1, "fc.failsafe.short.action.loiter"},
    {2, "fc.failsafe.short.action.zero_throttle"}, {3, "fc.failsafe.short.action.disabled"},
    {4, "fc.failsafe.short.action.att_hold"},
};

} // namespace

FailsafeSettingsController::FailsafeSettingsController(ParamFieldEnv env, QObject *parent)
    : FcTabController(std::move(env), kFields,
                      {Fill::CopyOrRequest, WritePath::Adapter, QStringLiteral("加载失控保护设置错误: ")}, parent) {}

// This list serves both as the names to request and as the test for the tab's own names in
// isOwnName(). A name added to kFields has to be added here too, or it is neither requested nor
// recognised. THR_FS_ACTION, BATT_LOW_TIMER and FS_OPTIONS belong to no field, yet finding one of
// them is enough for the first copy to count as loaded.
const QStringList &FailsafeSettingsController::failsafeParamNames() {
    static const QStringList names = {
        QStringLiteral("FS_GCS_ENABLE"),  QStringLiteral("FS_GCS_ENABL"),     QStringLiteral("FS_GCS_TIMEOUT"),
        QStringLiteral("FS_THR_ENABLE"),  QStringLiteral("THR_FAILSAFE"),     QStringLiteral("FS_THR_VALUE"),
        QStringLiteral("THR_FS_VALUE"),   QStringLiteral("THR_FS_ACTION"),    QStringLiteral("BATT_FS_LOW_ACT"),
        QStringLiteral("FS_BATT_ENABLE"), QStringLiteral("LOW_VOLT"),         QStringLiteral("FS_BATT_VOLTAGE"),
        QStringLiteral("BATT_LOW_VOLT"),  QStringLiteral("FS_BATT_MAH"),      QStringLiteral("BATT_LOW_MAH"),
        QStringLiteral("BATT_LOW_TIMER"), QStringLiteral("FS_LONG_ACTN"),     QStringLiteral("FS_LONG_TIMEOUT"),
        QStringLiteral("FS_SHORT_ACTN"),  QStringLiteral("FS_SHORT_TIMEOUT"), QStringLiteral("FS_OPTIONS"),
    };
    return names;
}

// The list is built on each call from the current family, so a view has to read it again after
// optionsChanged.
QVariantList FailsafeSettingsController::gcsActionOptions() const {
    return m_planeTables ? optionList(kPlaneGcsActions) : optionList(kGcsActions);
}
QVariantList FailsafeSettingsController::throttleEnableOptions() const {
    return m_planeTables ? optionList(kPlaneThrottleEnable) : optionList(kThrottleEnable);
}
QVariantList FailsafeSettingsController::batteryActionOptions() const {
    return m_planeTables ? optionList(kPlaneBatteryActions) : optionList(kBatteryActions);
}
QVariantList FailsafeSettingsController::longActionOptions() const {
    return m_planeTables ? optionList(kPlaneLongActions) : optionList(kLongActions);
}
QVariantList FailsafeSettingsController::shortActionOptions() { return optionList(kShortActions); }

// Until the tab is open and telemetry exists, the tables stay as they are, which at the start
// means the non-plane ones.
void FailsafeSettingsController::detectFamily() {
    if (!isOpen() || !telemetry())
        return;
    const TelemetryData &data = telemetry()->telemetryData();
    // The parameters are an input besides the two identity values, so copy() repeats the detection
    // as well as the identity signals.
    const bool plane = ModeSettingsController::detectFirmwareType(data.vehicleType(), data.autopilotType(),
                                                                  data.parameters()) == FirmwareType::arduPlane;
    // Notifying only on a real change keeps the dropdowns from being rebuilt on every copy.
    if (plane == m_planeTables)
        return;
    m_planeTables = plane;
    emit optionsChanged();
}

void FailsafeSettingsController::copy() {
    // copy() runs many times, and without this flag each run would add another pair of connections
    // and repeat the detection per signal.
    if (!m_followingIdentity && isOpen() && telemetry()) {
        m_followingIdentity = true;
        const TelemetryData &data = telemetry()->telemetryData();
        connect(&data, &TelemetryData::vehicleTypeChanged, this, &FailsafeSettingsController::detectFamily);
        connect(&data, &TelemetryData::autopilotTypeChanged, this, &FailsafeSettingsController::detectFamily);
    }
    // The signals report later changes only, so the identity already known is read here.
    detectFamily();
    // The first copy runs as the tab starts; it counts only when the record holds one of our names
    // (otherwise the load is under way and its answers bring the next copy).
    if (!m_copiedOnce) {
        // Set before the search, so a first copy that finds nothing still uses up the check; the
        // next copy then counts as loaded without looking for names.
        m_copiedOnce = true;
        bool any = false;
        // The assignment inside the condition is intended: the loop stops at the first match and
        // leaves it in the flag.
        for (const Parameter &p : telemetry()->telemetryData().parameters())
            if ((any = isOwnName(p.name())))
                break;
        if (!any)
            return;
    }
    // The flag is never cleared here, so the loaded signal is sent once per controller.
    if (m_loaded)
        return;
    m_loaded = true;
    emit isParametersLoadedChanged();
}

// With no name present, batteryLowMah yields BATT_LOW_MAH, the last of its row, while
// throttleFailsafeValue yields FS_THR_VALUE, the first.
QString FailsafeSettingsController::writeName(const QString &id) const {
    const ParamField *field = fields()->field(id);
    const WriteRule *rule = ruleOf(id);
    if (!field || !rule)
        return {};
    if (field->present())
        return field->name();
    return rule->absentWritesLast ? field->names().constLast() : field->names().constFirst();
}

QFuture<void> FailsafeSettingsController::write(const QString &id, double value) {
    ParamField *field = fields()->field(id);
    const WriteRule *rule = ruleOf(id);
    // An unknown id gives an already finished future, so a caller waiting on it is not held up.
    if (!field || !rule)
        return QtFuture::makeReadyFuture();
    const QString errorText = QString::fromUtf8(rule->errorText);
    // A name the vehicle has: the field writes it (asking first outside the documented range) and
    // shows the value once written. Otherwise the write goes straight out, and the value shows
    // when the vehicle reports the name.
    const QFuture<void> sent = field->present() ? field->writeAsking(value) : writeParameter(writeName(id), value);
    // A separate completer hides the outcome of the write: its future finishes normally even when
    // the one being watched carries an error.
    Completer<void> done;
    whenFinished(sent, field, [field, done, errorText](QFuture<void> f) mutable {
        // The entry is over: the field shows what it holds again (the new value once written).
        field->setEditing(false);
        if (const std::exception_ptr error = futureException(f)) {
            // A "no" to an out-of-range value is the user's choice, not a failure.
            if (ParamWriteError::reasonOf(f) != ParamWriteError::OutOfRange)
                LogUtil::d(errorText + ParamWriteError::textOf(error));
        }
        // Reached after success, refusal and failure alike, so the returned future does not depend
        // on how the write ended.
        done.complete();
    });
    return done.future();
}

// True means only that a write was started; its result arrives later through the field.
bool FailsafeSettingsController::submitText(const QString &id, const QString &text) {
    const ParamField *field = fields()->field(id);
    const WriteRule *rule = ruleOf(id);
    if (!field || !rule || !rule->typed)
        return false;
    const std::optional<double> value = ParamField::parse(text, field->type());
    if (!value)
        return false;
    // Text that parses to NaN would fail here as well, since both comparisons are false for it.
    const bool aboveMin = rule->minOpen ? *value > rule->min : *value >= rule->min;
    if (!aboveMin || *value > rule->max)
        return false;
    // The future is dropped on purpose of the return value: write() itself logs a failure and ends
    // the editing state.
    write(id, *value);
    return true;
}

// The setters skip the typed-entry limits of kRules, which submitText() alone applies. Whole
// numbers widen to double without loss.
void FailsafeSettingsController::setGcsFailsafeAction(int value) { write(QStringLiteral("gcsFailsafeAction"), value); }
void FailsafeSettingsController::setGcsTimeout(double value) { write(QStringLiteral("gcsTimeout"), value); }
void FailsafeSettingsController::setThrottleFailsafeEnable(int value) {
    write(QStringLiteral("throttleFailsafeEnable"), value);
}
void FailsafeSettingsController::setThrottleFailsafeValue(int value) {
    write(QStringLiteral("throttleFailsafeValue"), value);
}
// The value has to come from the table of the detected family, because the number is sent on
// unchanged.
void FailsafeSettingsController::setBatteryFailsafeAction(int value) {
    write(QStringLiteral("batteryFailsafeAction"), value);
}
void FailsafeSettingsController::setBatteryLowVoltage(double value) {
    write(QStringLiteral("batteryLowVoltage"), value);
}
void FailsafeSettingsController::setBatteryLowMah(int value) { write(QStringLiteral("batteryLowMah"), value); }
void FailsafeSettingsController::setLongAction(int value) { write(QStringLiteral("longAction"), value); }
void FailsafeSettingsController::setLongTimeout(double value) { write(QStringLiteral("longTimeout"), value); }
void FailsafeSettingsController::setShortAction(int value) { write(QStringLiteral("shortAction"), value); }
void FailsafeSettingsController::setShortTimeout(double value) { write(QStringLiteral("shortTimeout"), value); }
