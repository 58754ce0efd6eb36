/*
 * Turns telemetry changes into speech. onStart connects the record's signals and the speech
 * settings; a change then leads to an announcement or to a pass over all custom alerts, and both
 * end in speak, which is silent while speech is off. The engine is created by tts on first use,
 * and its answers about voices feed unspokenLanguage. Repeats of custom alerts are held back by
 * the times in m_lastAlertTimes, whereas mode and arming announcements have no such gate.
 */
#include "voice_service.h"

#include "models/custom_alert_parameters.h"
#include "models/telemetry_data.h"
#include "models/telemetry_field.h"
#include "states/app_state.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/number_format_util.h"

#include <reactive/scheduler.h>
#include <speech/qt_speech_engine.h>

#include <cmath>

VoiceService::VoiceService(AppState &appState, TelemetryLookup telemetry, EngineFactory engineFactory)
    : m_appState(appState), m_telemetry(std::move(telemetry)), m_engineFactory(std::move(engineFactory)) {}

VoiceService::~VoiceService() = default;

// Call it once, when the telemetry record already exists. A second call would add a second set of
// connections, and each mode change would be spoken twice.
void VoiceService::onStart() {
    setupListeners();
    // This first call also creates the engine, so a missing voice can be reported before anything
    // has to be spoken.
    applyTtsSettings();
    connect(&m_appState, &AppState::ttsLanguageChanged, this, &VoiceService::applyTtsSettings);
    connect(&m_appState, &AppState::ttsSpeechRateChanged, this, &VoiceService::applyTtsSettings);
    connect(&m_appState, &AppState::ttsVolumeChanged, this, &VoiceService::applyTtsSettings);
    // With no speech language of its own, speech follows the interface language: Chinese texts
    // must not go to an English voice after the stored interface language has been loaded.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, [this] {
        // An explicit speech language does not depend on the interface, so the engine is left
        // alone in that case.
        if (m_appState.ttsLanguage().isEmpty())
            applyTtsSettings();
    });
}

sv::SpeechEngine &VoiceService::tts() {
    if (!m_tts) {
        m_tts = m_engineFactory ? m_engineFactory() : std::make_unique<sv::QtSpeechEngine>();
        // The signals are connected before the engine is handed out, so the answer to the first
        // setLanguage call is not missed.
        connect(m_tts.get(), &sv::SpeechEngine::errorOccurred, this, &VoiceService::onEngineError);
        connect(m_tts.get(), &sv::SpeechEngine::languageApplied, this,
                [this](const QString &tag, const QString &voice) {
                    // An empty voice name means that the engine found no voice for the tag. A
                    // later answer with a voice clears the tag again.
                    setUnspokenLanguage(voice.isEmpty() ? tag : QString());
                });
        // An engine that is unavailable answers no language at all: none is spoken.
        connect(m_tts.get(), &sv::SpeechEngine::stateChanged, this, [this](sv::SpeechEngine::State state) {
            if (state == sv::SpeechEngine::State::Unavailable)
                setUnspokenLanguage(speechLanguage(m_appState.ttsLanguage()));
        });
    }
    return *m_tts;
}

void VoiceService::onEngineError(const QString &message) { LogUtil::w(QStringLiteral("语音: ") + message); }

QString VoiceService::speechLanguage(const QString &ttsLanguage) {
    if (!ttsLanguage.isEmpty())
        return ttsLanguage;
    const AppTranslations &tr = AppTranslations::instance();
    // Until a locale has been set, the interface does not count as Chinese and the result is
    // "en-US".
    return tr.hasLocale() && tr.locale().language() == QLocale::Chinese ? QStringLiteral("zh-CN")
                                                                        : QStringLiteral("en-US");
}

void VoiceService::setUnspokenLanguage(const QString &tag) {
    // The engine is sent its language again on every settings change, so equal answers are dropped
    // here to keep the signal for real changes.
    if (m_unspokenLanguage == tag)
        return;
    m_unspokenLanguage = tag;
    emit unspokenLanguageChanged();
}

void VoiceService::applyTtsSettings() {
    sv::SpeechEngine &engine = tts();
    // An engine that was already unavailable when it was created gives no state change to listen
    // for, so its state is also read here.
    if (engine.state() == sv::SpeechEngine::State::Unavailable)
        setUnspokenLanguage(speechLanguage(m_appState.ttsLanguage()));
    engine.setLanguage(speechLanguage(m_appState.ttsLanguage()));
    engine.setSpeechRate(m_appState.ttsSpeechRate());
    engine.setVolume(m_appState.ttsVolume());
}

void VoiceService::setupListeners() {
    // The record is looked up once for the connections. Without one, nothing is announced for the
    // rest of the run unless the public methods are called directly.
    TelemetryData *data = m_telemetry ? m_telemetry() : nullptr;
    if (!data) {
        LogUtil::w(QStringLiteral("语音: no telemetry record to watch"));
        return;
    }
    // Clearing the record on a link drop is not news about the aircraft: no "disarmed", no
    // "UNKNOWN mode", and no alert on the zeroed values.
    const auto onValue = [this, data] {
        if (!data->isClearing())
            checkCustomAlerts();
    };
    // A change of one watched field runs the check over all alerts, not just those on that field;
    // the repeat gate keeps the others from being spoken again too soon.
    for (const TelemetryField::Id id : CustomAlertParameters::fields())
        connect(data, TelemetryField::of(id).changed, this, onValue);
    connect(data, &TelemetryData::flightModeChanged, this, [this, data] {
        if (!data->isClearing())
            announceFlightMode(data->flightMode());
    });
    connect(data, &TelemetryData::armedChanged, this, [this, data] {
        if (!data->isClearing())
            announceArmState(data->armed());
    });
}

void VoiceService::speak(const QString &text) {
    if (m_appState.isTtsEnabled())
        tts().speak(text);
}

void VoiceService::announceFlightMode(const QString &mode) {
    if (!m_appState.modeAnnounceEnabled())
        return;
    // The text is fetched for each announcement, so it follows the current interface language; the
    // mode name itself is inserted untranslated.
    QString text = AppTranslations::tr(QStringLiteral("voice.mode.changed"));
    speak(text.replace(QStringLiteral("{mode}"), mode));
}

void VoiceService::announceArmState(bool armed) {
    if (!m_appState.armStateAnnounceEnabled())
        return;
    speak(armed ? AppTranslations::tr(QStringLiteral("voice.armed"))
                : AppTranslations::tr(QStringLiteral("voice.disarmed")));
}

bool VoiceService::canAlert(const QString &key) const {
    const auto it = m_lastAlertTimes.constFind(key);
    if (it == m_lastAlertTimes.constEnd())
        return true;
    // Whole seconds, rounded down: with an interval of 5, 4999 ms counts as 4 and blocks the
    // alert, while 5000 ms counts as 5 and lets it through.
    const int64_t elapsedSeconds = (sv::Scheduler::current().nowMs() - *it) / 1000;
    return elapsedSeconds >= m_appState.alertInterval();
}

void VoiceService::checkCustomAlerts() {
    // Leaving here while speech is off matters for the gate: otherwise the time would be recorded
    // for an alert nobody heard, and it would stay blocked after speech is turned on.
    if (!m_appState.isTtsEnabled() || m_appState.customAlerts().isEmpty())
        return;
    const TelemetryData *data = m_telemetry ? m_telemetry() : nullptr;
    if (!data)
        return;
    // The loop walks its own copy, so a change to the stored alerts while one is being spoken does
    // not disturb it.
    const std::vector<CustomAlert> alerts(m_appState.customAlerts().begin(), m_appState.customAlerts().end());
    for (const CustomAlert &alert : alerts) {
        if (!alert.enabled)
            continue;
        // Two alerts with the same name share one key, so when the first one speaks, the second is
        // skipped in the same pass if the interval is at least one second.
        const QString key = QStringLiteral("custom_") + alert.name;
        if (!canAlert(key))
            continue;
        // No value means that the parameter name is in neither language's table; such an alert is
        // skipped without a log line.
        const std::optional<double> value = alertValue(alert.parameter, *data);
        if (!value || !conditionMet(alert.type, *value, alert.threshold))
            continue;
        // The time is taken only when the alert speaks: a condition that has just become true
        // is spoken at once, and alerts sharing a name share this entry.
        m_lastAlertTimes.insert(key, sv::Scheduler::current().nowMs());
        speak(alertText(alert, *value));
    }
}

std::optional<double> VoiceService::alertValue(const QString &parameter, const TelemetryData &data) {
    // The stored name is the display name of the language the alert was made in; it must keep
    // working after the interface language changes.
    const int position = CustomAlertParameters::positionOf(parameter);
    if (position < 0)
        return std::nullopt;
    // The position found by name is also the index into fields(), so the name tables and that list
    // must keep the same order.
    return TelemetryField::of(CustomAlertParameters::fields()[position]).read(data);
}

// Both limits are strict: a value equal to the threshold is neither greater nor less.
bool VoiceService::conditionMet(CustomAlertType type, double value, double threshold) {
    if (std::isnan(value))
        return false;
    switch (type) {
        case CustomAlertType::greaterThan: return value > threshold;
        case CustomAlertType::lessThan: return value < threshold;
        // Readings seldom hit a threshold exactly, so equality has a tolerance: for a threshold of
        // 12, 12.05 matches and 12.2 does not.
        case CustomAlertType::equals: return std::fabs(value - threshold) < 0.1;
    }
    return false;
}

QString VoiceService::formatValue(double value) {
    // Fixed notation would spell out 22 or more digits before the decimal point for such
    // magnitudes; infinities and NaN take this path too.
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return NumberFormatUtil::shortest(value);
    return QString::number(value, 'f', 1);
}

// Each placeholder is replaced wherever it occurs, and a message without any is spoken as written.
// A value of 12.34 is inserted as 12.3, while the threshold is not cut to one decimal here.
QString VoiceService::alertText(const CustomAlert &alert, double value) {
    QString text = alert.message;
    text.replace(QStringLiteral("{parameter}"), alert.parameter);
    text.replace(QStringLiteral("{value}"), formatValue(value));
    text.replace(QStringLiteral("{threshold}"), NumberFormatUtil::shortest(alert.threshold));
    return text;
}
