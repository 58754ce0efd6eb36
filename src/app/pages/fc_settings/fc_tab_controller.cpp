/*
 * Runs the life of one settings tab: the first fill, following the record, writing and closing.
 * start() hooks the field set's refresh signal, calls copy() once and then, depending on the fill
 * kind, asks for the whole list or steps through load() one name at a time. Edits leave the field
 * set through its send hook, which ends in writeParameter(). The callbacks check m_open, so a
 * chain of requests stops after close() even when an answer is still on its way.
 */
#include "fc_tab_controller.h"

#include "services/telemetry/protocol/protocol_adapter.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

// ---- Error toast

QString FcErrorHandler::message(const QString &errorText) {
    QString text = AppTranslations::tr(QStringLiteral("fc.error.update_param"));
    text.replace(QStringLiteral("{error}"), errorText);
    return text;
}

void FcErrorHandler::handleError(const QString &errorText) { UiUtil::showErrorSnackBar(message(errorText)); }

void FcErrorHandler::handleError(const std::exception_ptr &error) { handleError(ParamWriteError::textOf(error)); }

// ---- Tab

FcTabController::FcTabController(ParamFieldEnv env, std::span<const ParamFieldSpec> table, Options options,
                                 QObject *parent)
    : QObject(parent), m_env(std::move(env)), m_options(std::move(options)) {
    ParamFieldEnv fieldEnv = m_env;
    // The set gets a copy of the environment whose send leads back here, so a field's write takes
    // the tab's path and link check.
    fieldEnv.send = [this](const QString &name, double value) { return writeParameter(name, value); };
    m_fields = new ParamFieldSet(fieldEnv, table, this);
}

FcTabController::~FcTabController() {
    // The derived part is gone by now: its handlers of this object's signals must not run.
    blockSignals(true);
    // close() lowers the loading flag, which can emit loadingChanged; that is why signals are
    // blocked first.
    close();
}

void FcTabController::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void FcTabController::keep(sv::TimerHandle handle) { m_timers.push_back(std::move(handle)); }

QStringList FcTabController::requestNames() const {
    QStringList names;
    // constFirst() needs each field to have at least one name.
    for (const ParamField *field : m_fields->fields())
        names << field->names().constFirst();
    return names;
}

bool FcTabController::isOwnName(const QString &name) const { return m_fields->byName(name) != nullptr; }

bool FcTabController::anyOwnParameter() const {
    if (!m_env.telemetry)
        return false;
    for (const Parameter &p : m_env.telemetry->telemetryData().parameters())
        if (isOwnName(p.name()))
            return true;
    return false;
}

void FcTabController::start(bool fullListRequested) {
    if (m_started || !m_env.telemetry)
        return;
    // m_started is not cleared again, so a closed tab cannot be restarted. m_open has to be true
    // before copy() runs, because overrides such as ModeSettingsController::copy() return at once
    // while it is false.
    m_started = m_open = true;
    TelemetryData &data = m_env.telemetry->telemetryData();
    const bool empty = data.parameters().size() == 0;

    // Fields follow the record through their set; copy() runs after them on every change.
    m_listener = connect(m_fields, &ParamFieldSet::refreshed, this, [this] {
        if (m_open)
            copy();
    });
    // The listener reacts only to later refreshes; this call takes over what the record already
    // holds.
    copy();

    switch (m_options.fill) {
        case Fill::CopyOnly: break;
        case Fill::FullList:
            if (empty && !fullListRequested) {
                setLoading(true);
                whenFinished(m_env.telemetry->requestParametersInit(), this, [this](QFuture<void> f) {
                    setLoading(false);
                    if (const std::exception_ptr error = futureException(f); error && m_open)
                        fullListFailed(ParamWriteError::textOf(error));
                });
            }
            break;
        case Fill::CopyOrRequest:
            if (!fullListRequested && !anyOwnParameter())
                load(requestNames(), 0);
            break;
    }
}

void FcTabController::load(QStringList names, int index) {
    if (!m_open)
        return;
    // With three names the steps run with index 0, 1, 2 and then 3, which ends the loading. An
    // empty list ends on the first call.
    if (index >= names.size()) {
        setLoading(false);
        return;
    }
    setLoading(true);
    // An unset isLinkUp counts as a link that is up.
    if (m_env.isLinkUp && !m_env.isLinkUp()) {
        LogUtil::d(m_options.loadErrorText + ParamWriteError(ParamWriteError::NotConnected, {}).text());
        setLoading(false);
        return;
    }
    ProtocolAdapter *adapter = m_env.telemetry->protocolAdapter();
    whenFinished(adapter->requestParameter(names.at(index)), this, [this, names, index](QFuture<void> f) {
        if (!m_open)
            return;
        // One failed name ends the whole load; the names after it are not requested.
        if (const std::exception_ptr error = futureException(f)) {
            LogUtil::d(m_options.loadErrorText + ParamWriteError::textOf(error));
            setLoading(false);
            return;
        }
        // The next step is a kept timer, so close() can cancel it during the pause.
        keep(sv::Scheduler::current().singleShot(kRequestPauseMs, this,
                                                 [this, names, index] { load(names, index + 1); }));
    });
}

QFuture<void> FcTabController::writeParameter(const QString &name, double value) {
    if (!m_env.telemetry || (m_env.isLinkUp && !m_env.isLinkUp()))
        return QtFuture::makeExceptionalFuture(ParamWriteError(ParamWriteError::NotConnected, {}));
    // The service sends nothing without a protocol: that is no link, not a refusal.
    if (m_options.path == WritePath::Service && !m_env.telemetry->currentAdapter())
        return QtFuture::makeExceptionalFuture(ParamWriteError(ParamWriteError::NotConnected, {}));
    QFuture<void> write = m_options.path == WritePath::Service
                              ? m_env.telemetry->setParameter(name, value)
                              : m_env.telemetry->protocolAdapter()->setParameter(name, value);
    // Logging only observes the write. The same future goes back to the caller, which still has to
    // handle the failure.
    const QString errorText = writeErrorText(name);
    if (!errorText.isEmpty())
        whenFinished(write, this, [errorText](QFuture<void> f) {
            if (const std::exception_ptr error = futureException(f))
                LogUtil::d(errorText + ParamWriteError::textOf(error));
        });
    return write;
}

QString FcTabController::writeErrorText(const QString &) const { return {}; }

void FcTabController::close() {
    // Cleared before anything else, so a callback that arrives from here on finds the tab closed.
    m_open = false;
    disconnect(m_listener);
    for (sv::TimerHandle &t : m_timers)
        t.cancel();
    m_timers.clear();
    if (m_fields)
        m_fields->stop();
    setLoading(false);
}
