#pragma once

#include <reactive/observable.h>

#include <QObject>
#include <QString>
#include <QStringListModel>
#include <QtQml/qqmlregistration.h>

class TelemetryService;

// The airspeed sensor calibration: sends the start command and keeps a time-stamped log of the
// page's steps and of every status text of the vehicle while showing the live speeds. Finishing
// and cancelling are the user's decisions; neither sends anything.
class AirspeedCalibrationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(bool isCalibrating READ isCalibrating NOTIFY isCalibratingChanged)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY isCompletedChanged)
    Q_PROPERTY(QAbstractItemModel *statusLogs READ statusLogsModel CONSTANT)
    Q_PROPERTY(int statusLogCount READ statusLogCount NOTIFY statusLogCountChanged)
    Q_PROPERTY(double airspeed READ airspeed NOTIFY airspeedChanged)
    Q_PROPERTY(double groundspeed READ groundspeed NOTIFY groundspeedChanged)

public:
    explicit AirspeedCalibrationController(TelemetryService *telemetry = nullptr);
    void onStart();
    void onClose();

    bool isCalibrating() const { return m_isCalibrating; }
    bool isCompleted() const { return m_isCompleted; }
    QAbstractItemModel *statusLogsModel() { return &m_logs; }
    QStringList statusLogs() const { return m_logs.stringList(); }
    int statusLogCount() const { return m_logs.rowCount(); }
    double airspeed() const { return m_airspeed; }
    double groundspeed() const { return m_groundspeed; }

    Q_INVOKABLE void startCalibration();
    Q_INVOKABLE void completeCalibration();
    Q_INVOKABLE void cancelCalibration();
    // Appends "[HH:MM:SS] message" (local time of the scheduler's clock); an empty message adds nothing.
    void addStatusLog(const QString &message);

signals:
    void isCalibratingChanged();
    void isCompletedChanged();
    void statusLogCountChanged();
    void airspeedChanged();
    void groundspeedChanged();

private:
    void setCalibrating(bool v);
    void setCompleted(bool v);
    void setAirspeed(double v);
    void setGroundspeed(double v);

    TelemetryService *m_telemetry;
    sv::Observable<bool> m_isCalibrating{false};
    sv::Observable<bool> m_isCompleted{false};
    sv::Observable<double> m_airspeed{0.0};
    sv::Observable<double> m_groundspeed{0.0};
    QStringListModel m_logs;
    // Counts runs, so a start answer that arrives after Cancel, Finish or a new Start is dropped.
    int m_run = 0;
};
