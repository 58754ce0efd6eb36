#pragma once

#include <reactive/observable.h>
#include <reactive/scheduler.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TelemetryService;

// The board-level calibration: sends the level command and waits for the vehicle to confirm it,
// either with its "Trim OK" status text or with an accepted COMMAND_ACK of the command. When 15 s
// pass with neither, the run ends without confirmation (it is not reported as a success).
class LevelCalibrationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(bool isCalibrating READ isCalibrating NOTIFY isCalibratingChanged)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY isCompletedChanged)
    Q_PROPERTY(Outcome outcome READ outcome NOTIFY outcomeChanged)
    // The last run ended without the vehicle's confirmation (no answer, or a refusal).
    Q_PROPERTY(bool unconfirmed READ unconfirmed NOTIFY outcomeChanged)
    Q_PROPERTY(bool rejected READ rejected NOTIFY outcomeChanged)
    Q_PROPERTY(double roll READ roll NOTIFY trimChanged)
    Q_PROPERTY(double pitch READ pitch NOTIFY trimChanged)
    Q_PROPERTY(double yaw READ yaw NOTIFY trimChanged)

public:
    // How the last run ended.
    enum class Outcome { none, confirmed, noConfirmation, rejected };
    Q_ENUM(Outcome)

    static constexpr int kConfirmationTimeoutMs = 15000;
    static constexpr int kPreflightCalibration = 241; // MAV_CMD_PREFLIGHT_CALIBRATION

    struct Trim {
        double roll = 0, pitch = 0, yaw = 0;
    };
    // The numbers of a "Trim OK: roll=.. pitch=.. yaw=.." text; a group that is no number reads 0.
    // None when the text does not carry the pattern.
    static std::optional<Trim> parseTrim(const QString &text);

    // telemetry: the registered service when not given.
    explicit LevelCalibrationController(TelemetryService *telemetry = nullptr);
    void onStart();
    void onClose();

    bool isCalibrating() const { return m_isCalibrating; }
    bool isCompleted() const { return m_isCompleted; }
    Outcome outcome() const { return m_outcome; }
    bool unconfirmed() const { return m_outcome == Outcome::noConfirmation || m_outcome == Outcome::rejected; }
    bool rejected() const { return m_outcome == Outcome::rejected; }
    double roll() const { return m_trim.roll; }
    double pitch() const { return m_trim.pitch; }
    double yaw() const { return m_trim.yaw; }

    Q_INVOKABLE void startCalibration();
    void completeCalibration();
    void cancelCalibration();

signals:
    void isCalibratingChanged();
    void isCompletedChanged();
    void outcomeChanged();
    void trimChanged();
    // A run succeeded: the view plays its success animation.
    void succeeded();

private:
    void setCalibrating(bool v);
    void setCompleted(bool v);
    void setOutcome(Outcome v);
    void onStatusText();
    void onCommandAck(int command, int result);
    void endUnconfirmed(Outcome outcome);

    TelemetryService *m_telemetry;
    sv::Observable<bool> m_isCalibrating{false};
    sv::Observable<bool> m_isCompleted{false};
    sv::Observable<Outcome> m_outcome{Outcome::none};
    Trim m_trim;
    sv::TimerHandle m_timeoutTimer;
    // Set while the start request is on its way; a newer run or close makes older answers stale.
    int m_run = 0;
    bool m_commandSent = false;
};
