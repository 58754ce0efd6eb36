#pragma once

#include "models/custom_alert.h"

#include <speech/speech_engine.h>

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class TelemetryData;

// Speaks the new flight mode, arming and disarming, and the user's custom alerts. Reads its
// settings from AppState and its values from the one TelemetryData; nothing calls it after it
// has started. Every text is translated at the moment it is spoken.
class VoiceService : public QObject {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<sv::SpeechEngine>()>;
    using TelemetryLookup = std::function<TelemetryData *()>;

    // engineFactory: the platform's engine when not given.
    VoiceService(AppState &appState, TelemetryLookup telemetry, EngineFactory engineFactory = {});
    ~VoiceService() override;

    // Installs the record listeners, then applies the speech settings and watches them.
    void onStart();

    // The engine, created on first use and kept for the whole run.
    sv::SpeechEngine &tts();

    // The speech language ("zh-CN") when the engine has no voice for it, or no engine works;
    // empty while a voice speaks it (and before the engine has answered).
    QString unspokenLanguage() const { return m_unspokenLanguage; }

    void speak(const QString &text);
    void announceFlightMode(const QString &mode);
    void announceArmState(bool armed);
    void checkCustomAlerts();

    // The repeat gate of one alert key: false while fewer whole seconds than the alert interval
    // have passed since the alert was last spoken. Records nothing.
    bool canAlert(const QString &key) const;

    // The speech language: the setting, else "zh-CN" for a Chinese interface, else "en-US".
    static QString speechLanguage(const QString &ttsLanguage);
    // The record value an alert watches, found by its display name in either language's table.
    static std::optional<double> alertValue(const QString &parameter, const TelemetryData &data);
    static bool conditionMet(CustomAlertType type, double value, double threshold);
    // "{value}": one decimal; "NaN"; magnitude 1e21 and above in the shortest exponent form.
    static QString formatValue(double value);
    static QString alertText(const CustomAlert &alert, double value);

signals:
    void unspokenLanguageChanged();

private:
    void applyTtsSettings();
    void setUnspokenLanguage(const QString &tag);
    void setupListeners();
    void onEngineError(const QString &message);

    AppState &m_appState;
    TelemetryLookup m_telemetry;
    EngineFactory m_engineFactory;
    std::unique_ptr<sv::SpeechEngine> m_tts;
    // Alert key -> when it was last spoken (ms since the epoch, scheduler clock). Never shrinks.
    QHash<QString, int64_t> m_lastAlertTimes;
    bool m_engineUnavailableLogged = false;
    QString m_unspokenLanguage;
};
