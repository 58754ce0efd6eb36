#pragma once

#include <reactive/observable.h>

#include <QAbstractListModel>
#include <QColor>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <deque>
#include <functional>

class TelemetryService;
class RCCalibrationController;

// The 16 channel tiles of the radio calibration page; a row changes only when its channel does.
class RCChannelModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        ColorRole,
        ValueRole,
        MinRole,
        MaxRole,
        TrimRole,
        ReversedRole,
        ProgressRole
    };
    explicit RCChannelModel(RCCalibrationController &owner) : m_owner(owner) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 16; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void channelChanged(int i) { emit dataChanged(index(i), index(i)); }
    void allChanged() { emit dataChanged(index(0), index(15)); }

private:
    RCCalibrationController &m_owner;
};

// Radio calibration: measures the travel of the first 16 receiver channels from the telemetry
// record, records the neutral positions and writes RCn_MIN, RCn_MAX and RCn_TRIM one after the
// other; reverses any channel (RCn_REVERSED) at any time. It starts nothing on the vehicle.
class RCCalibrationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(bool isCalibrating READ isCalibrating NOTIFY isCalibratingChanged)
    Q_PROPERTY(RCCalibrationStep currentStep READ currentStep NOTIFY currentStepChanged)
    // The step's place in the order idle 0 .. completed 4 (what the step indicators compare).
    Q_PROPERTY(int stepIndex READ stepIndex NOTIFY currentStepChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool hasCalibrationData READ hasCalibrationData NOTIFY hasCalibrationDataChanged)
    Q_PROPERTY(QAbstractItemModel *channels READ channels CONSTANT)
    Q_PROPERTY(bool infoDialogOpen READ infoDialogOpen NOTIFY infoDialogChanged)
    Q_PROPERTY(QString infoDialogTitle READ infoDialogTitle NOTIFY infoDialogChanged)
    Q_PROPERTY(QString infoDialogMessage READ infoDialogMessage NOTIFY infoDialogChanged)

public:
    // The phase of a run, in order (the step indicators compare by it).
    enum class RCCalibrationStep { idle, preparing, calibrating, settingTrim, completed };
    Q_ENUM(RCCalibrationStep)

    static constexpr int kChannels = 16;
    static constexpr double kNoMin = 3000, kNoMax = 0, kNoTrim = 1500;

    explicit RCCalibrationController(TelemetryService *telemetry = nullptr);
    void onStart();
    void onClose();

    bool isCalibrating() const { return m_isCalibrating; }
    RCCalibrationStep currentStep() const { return m_currentStep; }
    int stepIndex() const { return static_cast<int>(m_currentStep.get()); }
    QString statusMessage() const { return m_statusMessage; }
    bool hasCalibrationData() const { return m_hasCalibrationData; }
    QAbstractItemModel *channels() { return &m_model; }
    bool infoDialogOpen() const { return m_infoOpen; }
    QString infoDialogTitle() const { return m_infoTitle; }
    QString infoDialogMessage() const { return m_infoMessage; }

    double channelValue(int i) const { return m_values[i]; }
    double channelMin(int i) const { return m_min[i]; }
    double channelMax(int i) const { return m_max[i]; }
    double channelTrim(int i) const { return m_trim[i]; }
    bool channelReversed(int i) const { return m_reversed[i]; }
    int rollChannel() const { return m_roll; }
    int pitchChannel() const { return m_pitch; }
    int throttleChannel() const { return m_throttle; }
    int yawChannel() const { return m_yaw; }

    Q_INVOKABLE void startCalibration();
    Q_INVOKABLE void stopCalibration();
    Q_INVOKABLE void completeCalibration();
    Q_INVOKABLE void toggleChannelReverse(int index);
    // The instruction dialog's OK (or any other way of closing it).
    Q_INVOKABLE void closeInfoDialog();

    Q_INVOKABLE QString getChannelName(int index) const;
    Q_INVOKABLE QColor getChannelColor(int index) const;
    Q_INVOKABLE double getChannelProgress(int index) const;

signals:
    void isCalibratingChanged();
    void currentStepChanged();
    void statusMessageChanged();
    void hasCalibrationDataChanged();
    void infoDialogChanged();

private:
    void setCalibrating(bool v);
    void setCurrentStep(RCCalibrationStep v);
    void setStatusMessage(const QString &v);
    void setStatusKey(const char *key);
    void setHasCalibrationData(bool v);
    void initializeChannelMapping();
    void updateChannelValues();
    void resetCalibrationData();
    // Opens the one-button dialog; fn runs once it is closed.
    void showInfoDialog(const char *titleKey, const char *messageKey, std::function<void()> fn);
    void recordTrimValues();
    // Writes MIN, MAX and TRIM of every channel worth writing, then finishes the completion.
    void saveCalibrationData();
    void writeNext();
    void finishCompletion(const QString &error);

    TelemetryService *m_telemetry;
    RCChannelModel m_model{*this};
    sv::Observable<bool> m_isCalibrating{false};
    sv::Observable<RCCalibrationStep> m_currentStep{RCCalibrationStep::idle};
    sv::Observable<QString> m_statusMessage{QString()};
    sv::Observable<bool> m_hasCalibrationData{false};
    std::array<double, kChannels> m_values{};
    std::array<double, kChannels> m_min{};
    std::array<double, kChannels> m_max{};
    std::array<double, kChannels> m_trim{};
    std::array<bool, kChannels> m_reversed{};
    int m_roll = 1, m_pitch = 2, m_throttle = 3, m_yaw = 4;
    int m_emptyDataCount = 0;
    bool m_infoOpen = false;
    QString m_infoTitle, m_infoMessage;
    std::function<void()> m_infoClosed;
    struct PendingWrite {
        QString name;
        double value;
        QString channelDoneLog; // set on a channel's last write
    };
    std::deque<PendingWrite> m_writes;
    int m_written = 0; // channels fully written in this save
};
