#pragma once

#include "compass_calibration_run.h"
#include "compass_checks.h"
#include "compass_detection.h"
#include "compass_detection_record.h"
#include "compass_utils.h"

#include "pages/calibration/calibration_common.h"
#include "widgets/params/param_field_set.h"

#include <reactive/observable_list.h>
#include <reactive/observable_property.h>

#include <QColor>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class TelemetryService;

// A property of the calibration run that the page shows as its own: getter and setter reach the
// run, whose change signal the controller forwards.
#define COMPASS_RUN_FIELD(Type, name, Setter)                                                                          \
    Q_PROPERTY(Type name READ name WRITE Setter NOTIFY name##Changed)                                                  \
public:                                                                                                                \
    sv::PropertyArg<Type> name() const { return m_run->name(); }                                                       \
    void Setter(sv::PropertyArg<Type> v) { m_run->Setter(v); }                                                         \
    Q_SIGNAL void name##Changed();                                                                                     \
                                                                                                                       \
private:

// The compass page's controller. It mirrors the flight controller's compass parameters (fields of
// the table in compass_fields.h, read again on every change of the record's parameter list),
// writes changed settings back through those fields, and puts together what the page shows: the three compass slots (compass_slots.h),
// which compasses are present and how healthy their calibration looks (compass_detection.h), the
// configuration check (compass_checks.h) and the onboard calibration run, a state machine of its
// own (compass_calibration_run.h) that this controller starts once the vehicle may calibrate and
// feeds with the vehicle's answers. Compass slots count from 0 in records and calibration
// feedback, from 1 in names.
class CompassCalibrationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")

    // ---- The calibration run
    COMPASS_RUN_FIELD(bool, isCalibrating, setIsCalibrating)
    COMPASS_RUN_FIELD(double, calibrationProgress, setCalibrationProgress)
    COMPASS_RUN_FIELD(QString, statusMessage, setStatusMessage)
    COMPASS_RUN_FIELD(bool, calibrationCompleted, setCalibrationCompleted)
    COMPASS_RUN_FIELD(bool, showAcceptButton, setShowAcceptButton)
    COMPASS_RUN_FIELD(bool, showCancelButton, setShowCancelButton)
    COMPASS_RUN_FIELD(int, compass1Progress, setCompass1Progress)
    COMPASS_RUN_FIELD(int, compass2Progress, setCompass2Progress)
    COMPASS_RUN_FIELD(int, compass3Progress, setCompass3Progress)
    SV_PROPERTY(bool, onboardCalibrationSupported, setOnboardCalibrationSupported, true)

    // ---- Settings mirrored from parameters
    SV_PROPERTY(bool, compass1Enabled, setCompass1Enabled, true)
    SV_PROPERTY(bool, compass2Enabled, setCompass2Enabled, false)
    SV_PROPERTY(bool, compass3Enabled, setCompass3Enabled, false)
    SV_PROPERTY(bool, compass1External, setCompass1External, true)
    SV_PROPERTY(bool, compass2External, setCompass2External, false)
    SV_PROPERTY(bool, compass3External, setCompass3External, false)
    SV_PROPERTY(int, primaryCompass, setPrimaryCompass, 0)
    SV_PROPERTY(bool, autoDeclination, setAutoDeclination, false)
    SV_PROPERTY(int, declinationDegrees, setDeclinationDegrees, 0)
    SV_PROPERTY(int, declinationMinutes, setDeclinationMinutes, 0)
    // The declination is west of north: carries the sign while the whole degrees are 0.
    SV_PROPERTY(bool, declinationNegative, setDeclinationNegative, false)
    SV_PROPERTY(bool, compassLearn, setCompassLearn, true)
    SV_PROPERTY(bool, magEnable, setMagEnable, true)
    SV_PROPERTY(int, calFitness, setCalFitness, 16)
    SV_PROPERTY(int, compass1OffsetX, setCompass1OffsetX, 0)
    SV_PROPERTY(int, compass1OffsetY, setCompass1OffsetY, 0)
    SV_PROPERTY(int, compass1OffsetZ, setCompass1OffsetZ, 0)
    SV_PROPERTY(int, compass2OffsetX, setCompass2OffsetX, 0)
    SV_PROPERTY(int, compass2OffsetY, setCompass2OffsetY, 0)
    SV_PROPERTY(int, compass2OffsetZ, setCompass2OffsetZ, 0)
    SV_PROPERTY(int, compass3OffsetX, setCompass3OffsetX, 0)
    SV_PROPERTY(int, compass3OffsetY, setCompass3OffsetY, 0)
    SV_PROPERTY(int, compass3OffsetZ, setCompass3OffsetZ, 0)
    SV_PROPERTY(int, compass1MotX, setCompass1MotX, 0)
    SV_PROPERTY(int, compass1MotY, setCompass1MotY, 0)
    SV_PROPERTY(int, compass1MotZ, setCompass1MotZ, 0)
    SV_PROPERTY(int, compass2MotX, setCompass2MotX, 0)
    SV_PROPERTY(int, compass2MotY, setCompass2MotY, 0)
    SV_PROPERTY(int, compass2MotZ, setCompass2MotZ, 0)
    SV_PROPERTY(int, compass3MotX, setCompass3MotX, 0)
    SV_PROPERTY(int, compass3MotY, setCompass3MotY, 0)
    SV_PROPERTY(int, compass3MotZ, setCompass3MotZ, 0)
    SV_PROPERTY(int, compass1Orientation, setCompass1Orientation, 0)
    SV_PROPERTY(int, compass2Orientation, setCompass2Orientation, 0)
    SV_PROPERTY(int, compass3Orientation, setCompass3Orientation, 0)
    SV_PROPERTY(int, compass1DevId, setCompass1DevId, 0)
    SV_PROPERTY(int, compass2DevId, setCompass2DevId, 0)
    SV_PROPERTY(int, compass3DevId, setCompass3DevId, 0)
    SV_PROPERTY(int, priority1Id, setPriority1Id, 0)
    SV_PROPERTY(int, priority2Id, setPriority2Id, 0)
    SV_PROPERTY(int, priority3Id, setPriority3Id, 0)
    SV_PROPERTY(int, disableMask, setDisableMask, 0)
    SV_PROPERTY(QStringList, supportedCompassTypes, setSupportedCompassTypes, QStringList())
    SV_PROPERTY(double, compass1DiaX, setCompass1DiaX, 0.0)
    SV_PROPERTY(double, compass1DiaY, setCompass1DiaY, 0.0)
    SV_PROPERTY(double, compass1DiaZ, setCompass1DiaZ, 0.0)
    SV_PROPERTY(double, compass2DiaX, setCompass2DiaX, 0.0)
    SV_PROPERTY(double, compass2DiaY, setCompass2DiaY, 0.0)
    SV_PROPERTY(double, compass2DiaZ, setCompass2DiaZ, 0.0)
    SV_PROPERTY(double, compass3DiaX, setCompass3DiaX, 0.0)
    SV_PROPERTY(double, compass3DiaY, setCompass3DiaY, 0.0)
    SV_PROPERTY(double, compass3DiaZ, setCompass3DiaZ, 0.0)

    // ---- Presence flags
    SV_PROPERTY(bool, compass2Visible, setCompass2Visible, false)
    SV_PROPERTY(bool, compass3Visible, setCompass3Visible, false)
    SV_PROPERTY(bool, primaryCompassVisible, setPrimaryCompassVisible, false)
    SV_PROPERTY(bool, compass1MotVisible, setCompass1MotVisible, false)
    SV_PROPERTY(bool, compass2MotVisible, setCompass2MotVisible, false)
    SV_PROPERTY(bool, compass3MotVisible, setCompass3MotVisible, false)
    SV_PROPERTY(bool, compass1DiaVisible, setCompass1DiaVisible, false)
    SV_PROPERTY(bool, compass2DiaVisible, setCompass2DiaVisible, false)
    SV_PROPERTY(bool, compass3DiaVisible, setCompass3DiaVisible, false)
    SV_PROPERTY(bool, magEnableSupported, setMagEnableSupported, true)
    SV_PROPERTY(bool, autoDeclinationSupported, setAutoDeclinationSupported, true)
    SV_PROPERTY(bool, declinationSupported, setDeclinationSupported, true)
    SV_PROPERTY(bool, compassLearnSupported, setCompassLearnSupported, true)
    SV_PROPERTY(bool, primaryCompassSupported, setPrimaryCompassSupported, true)
    SV_PROPERTY(bool, calFitnessSupported, setCalFitnessSupported, true)

    // ---- Detection
    SV_PROPERTY(int, detectedCompassCount, setDetectedCompassCount, 0)
    SV_PROPERTY(bool, detectionComplete, setDetectionComplete, false)

    Q_PROPERTY(QVariantList detectedCompasses READ detectedCompassesVariant NOTIFY detectedCompassesChanged)
    // The degrees field's text: "-0" for a declination between -1° and 0°.
    Q_PROPERTY(QString declinationDegreesText READ declinationDegreesText NOTIFY declinationDegreesTextChanged)
    Q_PROPERTY(int calStatus READ calStatusValue NOTIFY calStatusChanged)
    // The result lines: their count (the rows are in resultLines, newest first).
    Q_PROPERTY(int calibrationResultCount READ calibrationResultCount NOTIFY calibrationResultsChanged)
    Q_PROPERTY(QObject *resultLines READ resultLines CONSTANT)
    // Configuration check and summaries, recomputed whenever a value they read changes.
    Q_PROPERTY(QStringList configurationIssues READ validateCompassConfiguration NOTIFY summaryChanged)
    Q_PROPERTY(int healthyCompasses READ healthyCompasses NOTIFY summaryChanged)
    Q_PROPERTY(int totalCompasses READ totalCompasses NOTIFY summaryChanged)
    Q_PROPERTY(QVariantMap detectionSummary READ detectionSummaryVariant NOTIFY summaryChanged)
    Q_PROPERTY(QVariantList orientationOptions READ orientationOptions CONSTANT)
    // Which parts of the calibration panel show (derived from the run's flags).
    Q_PROPERTY(bool startButtonVisible READ startButtonVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool acceptButtonVisible READ acceptButtonVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool cancelButtonVisible READ cancelButtonVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY buttonsChanged)
    // The colours that carry meaning on the page.
    Q_PROPERTY(QColor successColor READ successColor CONSTANT)
    Q_PROPERTY(QColor errorColor READ errorColor CONSTANT)
    Q_PROPERTY(QColor blueColor READ blueColor CONSTANT)
    Q_PROPERTY(QColor greenColor READ greenColor CONSTANT)
    Q_PROPERTY(QColor orangeColor READ orangeColor CONSTANT)
    Q_PROPERTY(QColor purpleColor READ purpleColor CONSTANT)

public:
    static constexpr int64_t kCalibrationLimitMs = CompassCalibrationRun::kCalibrationLimitMs;
    static constexpr int64_t kFailedReportCancelMs = CompassCalibrationRun::kFailedReportCancelMs;

    // What the controller works with; tests replace parts of it.
    struct Environment {
        TelemetryService *telemetry = nullptr;
        // The current transport exists and reports connected.
        std::function<bool()> isLinkUp;
    };
    static Environment defaultEnvironment();

    explicit CompassCalibrationController(QObject *parent = nullptr);
    explicit CompassCalibrationController(Environment environment, QObject *parent = nullptr);
    ~CompassCalibrationController() override;

    // Lifecycle (the registry runs these): workers on the record, first load, capability check;
    // closing stops the workers and the run's time limit but sends nothing.
    void onStart();
    void onClose();

    using CalibrationSummary = CompassChecks::CalibrationSummary;
    using DetectionSummary = CompassDetection::Summary;

    // The calibration run the page shows.
    CompassCalibrationRun &run() { return *m_run; }
    CompassCalStatus calStatus() const { return m_run->calStatus(); }
    int calStatusValue() const { return static_cast<int>(calStatus()); }
    const sv::ObservableList<QString> &calibrationResults() const { return m_run->results(); }
    int calibrationResultCount() const { return calibrationResults().size(); }
    QObject *resultLines() const { return m_resultLines; }
    const QList<CompassDetectionRecord> &detectedCompasses() const { return m_detected; }
    QVariantList detectedCompassesVariant() const;
    QString declinationDegreesText() const;
    QVariantList orientationOptions() const;
    bool calibrationTimerActive() const { return m_run->timeLimitActive(); }

    bool startButtonVisible() const { return !isCalibrating(); }
    bool acceptButtonVisible() const { return isCalibrating() && showAcceptButton(); }
    bool cancelButtonVisible() const { return isCalibrating() && showCancelButton(); }
    bool progressVisible() const { return isCalibrating(); }
    static QColor successColor() { return QColor::fromRgba(0xFF4CAF50); }
    static QColor errorColor() { return QColor::fromRgba(0xFFE53935); }
    static QColor blueColor() { return QColor::fromRgba(0xFF2196F3); }
    static QColor greenColor() { return QColor::fromRgba(0xFF4CAF50); }
    static QColor orangeColor() { return QColor::fromRgba(0xFFFF9800); }
    static QColor purpleColor() { return QColor::fromRgba(0xFF9C27B0); }
    // Compass 1 blue, 2 green, 3 orange.
    Q_INVOKABLE QColor compassColor(int number) const;
    // The compass texts of the cards (translated at call time).
    Q_INVOKABLE QString offsetStatusText(int x, int y, int z) const {
        return CompassUtils::getOffsetStatusText(x, y, z);
    }
    Q_INVOKABLE QString deviceInfoText(int deviceId) const {
        return CompassDeviceUtils::getDetailedDeviceInfo(deviceId);
    }
    Q_INVOKABLE QString priorityIdText(int priorityId) const {
        return CompassDeviceUtils::getPriorityIdDescription(priorityId);
    }

    void loadCompassParameters();
    void checkFirmwareCapabilities();
    // Writes one parameter: value is a number or a text that reads as one (else refused).
    Q_INVOKABLE void updateParameter(const QString &name, const QVariant &value);
    Q_INVOKABLE void updateDeclination();
    // The declination fields' edits: whole numbers are taken and written at once; an empty field
    // or a lone sign waits for more; anything else is refused with a message.
    Q_INVOKABLE void editDeclinationDegrees(const QString &text);
    Q_INVOKABLE void editDeclinationMinutes(const QString &text);
    QStringList validateCompassConfiguration() const;
    CalibrationSummary getCompassCalibrationSummary() const;
    DetectionSummary getCompassDetectionSummary() const;
    int healthyCompasses() const { return getCompassCalibrationSummary().healthyCompasses; }
    int totalCompasses() const { return getCompassCalibrationSummary().totalCompasses; }
    QVariantMap detectionSummaryVariant() const;

    Q_INVOKABLE void startCalibration();
    Q_INVOKABLE void acceptCalibration();
    Q_INVOKABLE void cancelCalibration();
    Q_INVOKABLE void clearCalibrationResults();
    // Ends the run as accepted, then asks about the restart (the future ends with the prompt).
    QFuture<CalibrationCommon::RestartOutcome> completeCalibration() { return m_run->complete(); }
    void updateCalibrationProgress(const QVariantMap &progress);
    void handleCalibrationReport(const QVariantMap &report);
    void handleStatusMessage(const QString &text);

signals:
    void detectedCompassesChanged();
    void declinationDegreesTextChanged();
    void calStatusChanged();
    void calibrationResultsChanged();
    void summaryChanged();
    void buttonsChanged();

private:
    using Values = QHash<QString, double>;
    Values parameterValues() const;
    bool isParameterSupported(const QString &name) const;
    void updateCompassVisibility(const Values &values);
    void checkFirmwareFeatureSupport();
    void showRelevantFields();
    void detectCompassDevices();
    void parseCompassInfoFromStatusText(const QString &text);
    // The mirrored settings the configuration check and the summary read.
    CompassChecks::Settings checkedSettings() const;

    Environment m_env;
    TelemetryService *m_telemetry = nullptr;
    // The compass parameters, followed live; the mirrored properties are set from them.
    ParamFieldSet *m_fields = nullptr;
    QList<QMetaObject::Connection> m_workers;
    CompassCalibrationRun *m_run = nullptr;
    QObject *m_resultLines = nullptr;
    QList<CompassDetectionRecord> m_detected;
};
