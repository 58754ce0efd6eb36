/*
 * Mirrors the vehicle's OSD parameters into three row lists and writes single parameters back. On
 * a record change, rebuild() filters the record, derives the elements, refreshes the selection and
 * then signals. A write enters through updateParameter(), which picks a field, counts the write as
 * pending and settles the caller's future in a continuation. That continuation leaves the row
 * lists alone; they change only in rebuild(). List loading and pending writes share one loading
 * state, with m_wasLoading holding the value last announced.
 */
#include "osd_settings_controller.h"

#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The parameters the tab shows by name (the elements of the layout editor are written by name).
constexpr ParamFieldSpec kOsdTable[] = {
    {"type", {"OSD_TYPE"}, ParamField::Choice},         {"units", {"OSD_UNITS"}, ParamField::Choice},
    {"options", {"OSD_OPTIONS"}, ParamField::Bitmask},  {"w_rssi", {"OSD_W_RSSI"}, ParamField::Real},
    {"w_batvolt", {"OSD_W_BATVOLT"}, ParamField::Real}, {"w_nsat", {"OSD_W_NSAT"}, ParamField::Real},
    {"w_acrvolt", {"OSD_W_ACRVOLT"}, ParamField::Real}, {"w_avgcellv", {"OSD_W_AVGCELLV"}, ParamField::Real},
    {"w_lq", {"OSD_W_LQ"}, ParamField::Real},           {"w_restvolt", {"OSD_W_RESTVOLT"}, ParamField::Real},
    {"w_snr", {"OSD_W_SNR"}, ParamField::Real},         {"w_terr", {"OSD_W_TERR"}, ParamField::Real},
};

bool isOsdName(const QString &name) {
    return name.startsWith(QLatin1String("OSD_")) || name.startsWith(QLatin1String("OSD1_")) ||
           name.startsWith(QLatin1String("OSD2_"));
}

// Brings `list` to `target`; false when it already was. A list that only grew at its end (the
// common case while the vehicle sends its list) is appended to without a comparison per row.
template <typename T, typename KeyFn>
bool syncRows(sv::ObservableList<T> &list, const std::vector<T> &target, KeyFn key) {
    if (list.items() == target)
        return false;
    // The size test must come first: std::equal reads as many target rows as the list has, and
    // would run past the end of a shorter target.
    if (std::size_t(list.size()) < target.size() && std::equal(list.begin(), list.end(), target.begin())) {
        // With 3 equal rows held and 5 wanted, only rows 3 and 4 are appended; the existing rows
        // stay untouched.
        for (std::size_t i = std::size_t(list.size()); i < target.size(); ++i)
            list.append(target[i]);
        return true;
    }
    sv::syncList(list, target, key);
    return true;
}

} // namespace

OsdSettingsController::OsdSettingsController(ParamFieldEnv env, QObject *parent, Navigate navigate)
    : FcTabController(std::move(env), kOsdTable,
                      {Fill::FullList, WritePath::Service, QStringLiteral("加载OSD参数错误: ")}, parent),
      m_navigate(std::move(navigate)) {
    // The router is looked up at each call, not here, so it may be registered after this
    // controller is made. With none registered, navigating does nothing.
    if (!m_navigate) {
        m_navigate = [](const QString &route) {
            if (auto *router = sv::ServiceRegistry::instance().find<sv::Router>())
                router->toNamed(route);
        };
    }
    m_osdParameterModel = new sv::ObservableListModel<Parameter>(m_osdParameters, this);
    m_osdItemParamModel = new sv::ObservableListModel<Parameter>(m_osdItemParams, this);
    m_osdItemModel = new sv::ObservableListModel<OsdItem>(m_osdItems, this);
    // The base signal is passed on only when the combined state moved. If the list request ends
    // while a write is pending, isLoading() stays true and nothing is emitted.
    connect(this, &FcTabController::loadingChanged, this, [this] {
        if (isLoading() != m_wasLoading) {
            m_wasLoading = isLoading();
            emit isLoadingChanged();
        }
    });
}

bool OsdSettingsController::isOwnName(const QString &name) const { return isOsdName(name); }

void OsdSettingsController::copy() { rebuild(); }

void OsdSettingsController::rebuild() {
    if (!telemetry())
        return;
    const sv::ObservableList<Parameter> &all = telemetry()->telemetryData().parameters();
    std::vector<Parameter> osd;
    std::vector<Parameter> itemParams;
    for (const Parameter &p : all) {
        if (!isOsdName(p.name()))
            continue;
        osd.push_back(p);
        if (OsdItem::isItemParameter(p.name()))
            itemParams.push_back(p);
    }
    const auto byName = [](const Parameter &p) { return p.name(); };
    // The other two lists derive from this one alone, so when it is unchanged they are too, and
    // the selection, the revision and the signal are skipped with them.
    if (syncRows(m_osdParameters, osd, byName)) {
        syncRows(m_osdItemParams, itemParams, byName);
        const QList<OsdItem> derived = OsdItem::derive(itemParams);
        syncRows(m_osdItems, std::vector<OsdItem>(derived.begin(), derived.end()),
                 [](const OsdItem &i) { return i.name(); });
        // A selected element follows its parameters (or goes with them).
        if (m_selected.valid())
            selectItem(item(m_selected.name()));
        // Raised before the signal, so bindings that re-read on it see the new number along with
        // the updated lists.
        ++m_revision;
        emit osdParametersChanged();
    }
    // Built once the record holds anything (an empty record at start is not a build).
    if (!all.isEmpty())
        setIsParametersLoaded(true);
}

std::optional<Parameter> OsdSettingsController::getParameter(const QString &name) const {
    for (const Parameter &p : m_osdParameters)
        if (p.name() == name)
            return p;
    return std::nullopt;
}

OsdItem OsdSettingsController::item(const QString &name) const {
    for (const OsdItem &i : m_osdItems)
        if (i.name() == name)
            return i;
    return OsdItem();
}

void OsdSettingsController::setErrorMessage(const QString &text) {
    if (text == m_errorMessage)
        return;
    m_errorMessage = text;
    emit errorMessageChanged();
}

void OsdSettingsController::fullListFailed(const QString &errorText) { setErrorMessage(errorText); }

void OsdSettingsController::writeStarted() {
    // The count goes up inside the test, so isLoading() is already true when the signal runs.
    // Overlapping writes, or one begun while the list loads, add no second signal.
    if (m_pendingWrites++ == 0 && !m_wasLoading) {
        m_wasLoading = true;
        emit isLoadingChanged();
    }
}

// With two writes pending, the first end leaves the count at 1 and the state at true, so nothing
// is emitted. The second reports false, unless the list is still loading.
void OsdSettingsController::writeEnded() {
    --m_pendingWrites;
    if (isLoading() != m_wasLoading) {
        m_wasLoading = isLoading();
        emit isLoadingChanged();
    }
}

// The tab's own field for the name is preferred, then a writer kept from an earlier write. New
// writers are children of this controller and stay in the hash for its lifetime.
ParamField *OsdSettingsController::writerFor(const QString &name) {
    if (ParamField *field = fields()->byName(name))
        return field;
    if (ParamField *field = m_writers.value(name))
        return field;
    // Element parameters of the layout editor: one field per name written, made on first use.
    ParamFieldEnv writerEnv = env();
    // The copied environment gets its own send function, so these fields write through
    // writeParameter() of this tab.
    writerEnv.send = [this](const QString &n, double v) { return writeParameter(n, v); };
    auto *field = new ParamField(writerEnv, name, {name}, ParamField::Real, 0, this);
    m_writers.insert(name, field);
    return field;
}

QFuture<void> OsdSettingsController::updateParameter(const QString &name, double value) {
    // Only the vehicle's OSD parameters are written here.
    if (!getParameter(name)) {
        // An absent name fails at once: the returned future already holds the error, no write is
        // counted as pending, and only errorMessage is set, without a toast.
        const ParamWriteError error(ParamWriteError::NotPresent, name);
        setErrorMessage(error.text());
        return QtFuture::makeExceptionalFuture(error);
    }
    ParamField *field = writerFor(name);
    field->refresh();
    // Counted before the write begins, so the continuation finds the count raised even if the
    // future has already finished. Each start needs exactly one writeEnded().
    writeStarted();
    Completer<void> done;
    whenFinished(field->writeAsking(value), this, [this, done, field, name](QFuture<void> f) mutable {
        // The count drops on success and failure alike, and before the caller's future settles, so
        // whoever waits on it no longer sees this write as pending.
        writeEnded();
        if (const std::exception_ptr error = futureException(f)) {
            // The user's own "no" to an out-of-range value needs no message.
            if (ParamWriteError::reasonOf(f) != ParamWriteError::OutOfRange) {
                const QString text = ParamWriteError::textOf(error);
                setErrorMessage(text);
                FcErrorHandler::handleError(text);
            }
            // A declined value shows no message, but the caller's future still fails with the
            // error.
            done.fail(error);
            return;
        }
        // A confirmed write clears the text left by an earlier failure.
        setErrorMessage(QString());
        if (field->rebootRequired())
            UiUtil::showInfoSnackBar(AppTranslations::trParams(QStringLiteral("param_field.reboot_required"),
                                                               {{QStringLiteral("name"), name}}));
        done.complete();
    });
    return done.future();
}

void OsdSettingsController::setParameter(const QString &name, double value) { updateParameter(name, value); }

int OsdSettingsController::optionsValue() const {
    // A missing parameter reads as 0 here, while optionsText() gives an empty string, so the two
    // cases can be told apart there.
    const std::optional<Parameter> p = getParameter(QStringLiteral("OSD_OPTIONS"));
    if (!p)
        return 0;
    const qint64 v = NumberFormatUtil::truncToInt(p->value());
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString OsdSettingsController::optionsText() const {
    const std::optional<Parameter> p = getParameter(QStringLiteral("OSD_OPTIONS"));
    return p ? NumberFormatUtil::shortestFloat(p->value()) : QString();
}

// The range test precedes the shift, which would be undefined for a negative count or one of 32
// and more. For a value of 5, bits 0 and 2 are set.
bool OsdSettingsController::optionBit(int bit) const {
    return bit >= 0 && bit < kOptionBits && (quint32(optionsValue()) >> bit) & 1u;
}

void OsdSettingsController::setOptionBit(int bit, bool on) {
    if (bit < 0 || bit >= kOptionBits)
        return;
    // Bits above the offered ones are kept, but a fraction is lost because the base is the
    // truncated value. From 5, switching bit 1 on gives 7 and switching bit 0 off gives 4.
    const quint32 v = quint32(optionsValue());
    const quint32 mask = 1u << bit;
    // Going back through qint32 keeps the sign: clearing bit 0 of -1 sends -2, not 4294967294.
    updateParameter(QStringLiteral("OSD_OPTIONS"), double(qint32(on ? v | mask : v & ~mask)));
}

void OsdSettingsController::resetOptions() { updateParameter(QStringLiteral("OSD_OPTIONS"), 0.0); }

// Equality covers the parameters and the caption as well as the name, so a selected element whose
// position changed is replaced and signalled. When rebuild() no longer finds the element, the
// invalid item passed in clears the selection.
void OsdSettingsController::selectItem(const OsdItem &item) {
    if (item == m_selected)
        return;
    m_selected = item;
    emit selectedItemChanged();
}

void OsdSettingsController::navigateToOsdCanvas() { m_navigate(QStringLiteral("/osd_canvas")); }
