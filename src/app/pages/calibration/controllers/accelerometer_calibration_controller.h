#pragma once

#include <reactive/observable.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

class TelemetryService;

// One vehicle position of the six-position accelerometer calibration.
class AccelCalibrationStep {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString image MEMBER image CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(int position MEMBER position CONSTANT)
public:
    QString title;       // translated when the controller is made
    QString description; // likewise
    QString image;       // picture of the vehicle in this position
    QString icon;        // Material icon name shown when the picture cannot be loaded
    int position = 0;    // the vehicle's position code, 1..6
    bool operator==(const AccelCalibrationStep &o) const { return position == o.position; }
};

// The six-position accelerometer calibration. The vehicle leads: it asks for each position
// (COMMAND_LONG 42429, seen as TelemetryData.accelCalPosition), the user places the vehicle and
// presses Next, which confirms that position; the run ends on the vehicle's status text.
class AccelerometerCalibrationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(bool isCalibrating READ isCalibrating NOTIFY isCalibratingChanged)
    Q_PROPERTY(int currentPosition READ currentPosition NOTIFY currentPositionChanged)
    Q_PROPERTY(int totalSteps READ totalSteps CONSTANT)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY isCompletedChanged)
    Q_PROPERTY(bool canProceed READ canProceed NOTIFY canProceedChanged)
    Q_PROPERTY(bool isPositionReady READ isPositionReady NOTIFY canProceedChanged)
    Q_PROPERTY(AccelCalibrationStep currentStep READ getCurrentStepInfo NOTIFY currentPositionChanged)
    Q_PROPERTY(AccelCalibrationStep firstStep READ firstStep CONSTANT)

public:
    static constexpr int kTotalSteps = 6;

    explicit AccelerometerCalibrationController(TelemetryService *telemetry = nullptr);
    void onStart();
    void onClose();

    bool isCalibrating() const { return m_isCalibrating; }
    int currentPosition() const { return m_currentPosition; }
    int totalSteps() const { return kTotalSteps; }
    QString statusMessage() const { return m_statusMessage; }
    bool isCompleted() const { return m_isCompleted; }
    bool canProceed() const { return m_canProceed; }
    bool isPositionReady() const { return m_canProceed; }
    int lastPosition() const { return m_lastPosition; }
    const std::vector<AccelCalibrationStep> &steps() const { return m_steps; }
    AccelCalibrationStep getCurrentStepInfo() const;
    AccelCalibrationStep firstStep() const { return m_steps.front(); }

    Q_INVOKABLE void startCalibration();
    Q_INVOKABLE void nextStep();
    Q_INVOKABLE void cancelCalibration();
    void completeCalibration();

signals:
    void isCalibratingChanged();
    void currentPositionChanged();
    void statusMessageChanged();
    void isCompletedChanged();
    void canProceedChanged();
    // The run succeeded: the view plays its success animation.
    void succeeded();

private:
    void setCalibrating(bool v);
    void setCurrentPosition(int v);
    void setStatusKey(const char *key);
    void setCompleted(bool v);
    void setCanProceed(bool v);
    void onPosition();
    void onStatusText();

    TelemetryService *m_telemetry;
    sv::Observable<bool> m_isCalibrating{false};
    sv::Observable<int> m_currentPosition{0};
    sv::Observable<QString> m_statusMessage{QString()};
    sv::Observable<bool> m_isCompleted{false};
    // Next is enabled; also the "position ready" look (the two always change together).
    sv::Observable<bool> m_canProceed{false};
    int m_lastPosition = 0;
    std::vector<AccelCalibrationStep> m_steps;
    // Counts runs, so a start answer that arrives after Cancel or a new Start is dropped.
    int m_run = 0;
};

Q_DECLARE_METATYPE(AccelCalibrationStep)
