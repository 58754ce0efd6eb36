#pragma once

#include "compass_utils.h"

#include "pages/calibration/calibration_common.h"

#include <reactive/observable_list.h>
#include <reactive/observable_property.h>
#include <reactive/scheduler.h>

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <functional>

class TelemetryService;

// One onboard compass calibration of the flight controller, from the start request to acceptance,
// cancel or the time limit. States (calStatus): notStarted -> waitingToStart (start request on its
// way) -> runningStepOne -> runningStepTwo (a compass reported 100 %) -> success (accepted) or
// failed (cancelled: by the user, by a failed start request, by the vehicle's failure text, 2 s
// after a failed report, or after 15 minutes). The vehicle's progress and reports add information
// lines (results) and fill one bar per compass; the overall figure is the mean of the bars of the
// compasses taking part. Every delay goes through sv::Scheduler. Compasses count from 0 in the
// vehicle's feedback and from 1 on the screen.
class CompassCalibrationRun : public QObject {
    Q_OBJECT

    SV_PROPERTY(bool, isCalibrating, setIsCalibrating, false)
    SV_PROPERTY(double, calibrationProgress, setCalibrationProgress, 0.0)
    SV_PROPERTY(QString, statusMessage, setStatusMessage, QString())
    SV_PROPERTY(bool, calibrationCompleted, setCalibrationCompleted, false)
    SV_PROPERTY(bool, showAcceptButton, setShowAcceptButton, false)
    SV_PROPERTY(bool, showCancelButton, setShowCancelButton, false)
    SV_PROPERTY(int, compass1Progress, setCompass1Progress, 0)
    SV_PROPERTY(int, compass2Progress, setCompass2Progress, 0)
    SV_PROPERTY(int, compass3Progress, setCompass3Progress, 0)

public:
    static constexpr int64_t kCalibrationLimitMs = 900'000;
    static constexpr int64_t kFailedReportCancelMs = 2'000;

    struct Environment {
        // Carries the commands and the restart prompt; without it every command fails as
        // unsupported by the link.
        TelemetryService *telemetry = nullptr;
        // Which of the three compasses take part (read whenever the run needs it).
        std::function<std::array<bool, 3>()> enabledCompasses;
    };

    explicit CompassCalibrationRun(Environment environment, QObject *parent = nullptr);
    ~CompassCalibrationRun() override;

    CompassCalStatus calStatus() const { return m_calStatus; }
    // The information lines of the run, oldest first.
    const sv::ObservableList<QString> &results() const { return m_results; }
    bool timeLimitActive() const { return m_timeLimit.isActive(); }

    // Starts a run (the caller has checked that one may start): resets the bars and lines and
    // sends the start request; once it went out the run is in step one and the time limit runs.
    void start();
    // Sends the acceptance; once it went out the run completes (unless cancelled meanwhile).
    void accept();
    // Sends the cancel and ends the run as failed at once.
    void cancel();
    // Ends the run as accepted, then asks about the restart (the future ends with the prompt).
    QFuture<CalibrationCommon::RestartOutcome> complete();
    void clearResults() { m_results.clear(); }
    // The page closes: the run goes on in the flight controller, only the time limit stops.
    void stopTimeLimit() { m_timeLimit.cancel(); }

    // The vehicle's feedback (MAG_CAL_PROGRESS, MAG_CAL_REPORT as maps, status texts); only
    // followed while a run is going on is the caller's rule.
    void updateProgress(const QVariantMap &progress);
    void handleReport(const QVariantMap &report);
    void handleStatusText(const QString &text);

signals:
    void calStatusChanged();

private:
    void setCalStatus(CompassCalStatus status);
    void appendResult(const QString &line) { m_results.append(line); }
    void resetBars();
    void setCompassProgress(int64_t compassId, int percent);
    void addProgressInfo(int64_t attempt, int64_t calMask, int64_t calStatus, int64_t compassId,
                         const QVariantList *completionMask, int64_t completionPct, const double *direction);
    void addSamplingAnalysis(int64_t compassId, const QVariantList &mask);
    void addDirectionGuidance(int64_t compassId, double x, double y, double z);
    void updateTotalProgress();
    void updateStatusMessage(int64_t completionPct);
    bool allEnabledCompassesCompleted() const;
    void scheduleFailedReportCancel();

    Environment m_env;
    sv::TimerHandle m_timeLimit;
    CompassCalStatus m_calStatus = CompassCalStatus::notStarted;
    // Counts started runs, so that an answer or a deferred cancel of an older run leaves a newer
    // one alone.
    int m_generation = 0;
    sv::ObservableList<QString> m_results;
};
