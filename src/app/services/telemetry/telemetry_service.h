#pragma once

#include "models/telemetry_data.h"
#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/protocol_adapter.h"

#include <reactive/observable.h>
#include <reactive/scheduler.h>

#include <QFuture>
#include <QGeoCoordinate>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

struct Waypoint;

// Where every received block enters and every command to the vehicle leaves. On each new link it
// races a MAVLink, a CRSF and an MSP trial adapter (each on a scratch record) against the
// incoming bytes; the first to hold a battery voltage for 5 blocks wins, MAVLink after 15 s.
// The winner is installed on the one shared TelemetryData and the parameter list is requested.
// The service holds that record's TelemetryWriter and hands it to the adapter it installs; the
// record it shows everyone else is read-only.
class TelemetryService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(bool isPositionValid READ isPositionValid NOTIFY isPositionValidChanged)
    Q_PROPERTY(double deviceHeading READ deviceHeading NOTIFY deviceHeadingChanged)
    Q_PROPERTY(QString currentProtocol READ currentProtocol NOTIFY currentProtocolChanged)
    Q_PROPERTY(bool isDetecting READ isDetecting NOTIFY isDetectingChanged)
    Q_PROPERTY(TelemetryData *telemetryData READ telemetryDataPtr CONSTANT)
    // Changes whenever the current adapter is installed or dropped (the answers of supports()).
    Q_PROPERTY(int adapterRevision READ adapterRevision NOTIFY adapterChanged)

public:
    static constexpr int kDetectionTimeoutMs = 15000;
    static constexpr int kVotesToWin = 5;

    // Creates an adapter by lower-case protocol name ("mavlink", "crsf", "msp") writing a record
    // and sending through the link.
    using AdapterFactory = std::function<std::unique_ptr<ProtocolAdapter>(const QString &name, TelemetryWriter &writer,
                                                                          const LinkSender &link)>;

    // The service owns its record and the record's writer.
    explicit TelemetryService(AdapterFactory factory = {});
    // The service writes the record of `writer`, which outlives it (tests drive the record
    // through the same writer).
    explicit TelemetryService(TelemetryWriter &writer, AdapterFactory factory = {});
    ~TelemetryService() override;

    // Subscribes to the ground device's compass heading where the platform has one.
    void onStart();

    // The link every adapter created from now on sends through (the connection service hands
    // over its own). Until then adapters send nowhere.
    void setLinkSender(LinkSender link);
    const LinkSender &linkSender() const { return m_link; }

    TelemetryData &telemetryData() { return m_writer.data(); }
    TelemetryData *telemetryDataPtr() { return &m_writer.data(); }
    bool isPositionValid() const { return m_isPositionValid; }
    double deviceHeading() const { return m_deviceHeading; }
    QString currentProtocol() const { return m_currentProtocol; }
    bool isDetecting() const { return m_isDetecting; }
    int mavlinkVotes() const { return m_mavlinkVotes; }
    int crsfVotes() const { return m_crsfVotes; }
    int mspVotes() const { return m_mspVotes; }

    // The transport's receiver.
    void handleRawData(const QByteArray &bytes);
    // Starts a race unless one is running.
    QFuture<void> startProtocolDetection();
    // Installs an adapter by name; an unknown name fails with "不支持的协议: " + name.
    void setAdapter(const QString &name);
    // The current adapter; installs a MAVLink one when none is set.
    ProtocolAdapter *protocolAdapter();
    ProtocolAdapter *currentAdapter() const { return m_adapter.get(); }
    // Whether the current protocol carries the operation out; false without an adapter. A QML
    // binding re-reads it on adapterChanged: `enabled: svc.adapterRevision, svc.supports(...)`.
    Q_INVOKABLE bool supports(VehicleOperation::Operation operation) const;
    int adapterRevision() const { return m_adapterRevision; }
    // Clears the record and the position-valid flag (link lost).
    Q_INVOKABLE void clearData();
    // Empties the record's status history in place (the status messages dialog's "Clear All").
    Q_INVOKABLE void clearStatusMessages();

    // The vehicle operations go to the current adapter, which carries them out or refuses them
    // with an UnimplementedOperation (ProtocolAdapter::supports). Without an adapter an operation
    // does nothing and completes, unless its comment says otherwise. Void operations drop the
    // adapter's answer (a refusal is logged by the adapter where it says so).
    QFuture<void> requestParametersInit();
    QFuture<void> requestParameters(ProtocolAdapter::ProgressCallback onProgress = {});
    QFuture<void> setParameter(const QString &name, double value);
    // Puts the mission into the record and uploads it; false without an adapter, with an empty
    // list or when the adapter refuses; a MissionTransferError goes on to the caller.
    QFuture<bool> uploadMission(const std::vector<Waypoint> &waypoints);
    void requestWaypoints();
    Q_INVOKABLE void setFlightMode(const QString &name);
    Q_INVOKABLE void setArmed(bool armed);
    // Fly-to: finishes once the command is handed to the link. Without an adapter: fails.
    QFuture<void> goLocation(const QGeoCoordinate &coordinate);
    // Without an adapter: fails.
    QFuture<void> rebootAutopilot();
    void requestAutopilotVersion();
    QFuture<void> sendSetMessageInvertCommand();
    QFuture<void> startCompassCalibration();
    QFuture<void> acceptCompassCalibration();
    QFuture<void> cancelCompassCalibration();
    QFuture<void> startAccelerometerCalibration();
    QFuture<void> sendAccelCalPosition(int position);
    // Without an adapter: fails.
    QFuture<void> startAirspeedCalibration();
    QFuture<void> startBoardLevelCalibration();
    // Asks the vehicle to keep its parameters in permanent storage (MAVLink only; MSP and CRSF
    // refuse with UnimplementedOperation and send nothing). Completes when the vehicle accepted;
    // fails when it refused or did not answer in time. Without an adapter: fails.
    QFuture<void> storeParameters();

    // The real adapters of this build.
    static std::unique_ptr<ProtocolAdapter> createAdapter(const QString &name, TelemetryWriter &writer,
                                                          const LinkSender &link);

signals:
    void isPositionValidChanged();
    void deviceHeadingChanged();
    void currentProtocolChanged();
    void isDetectingChanged();
    // The installed adapter's COMMAND_ACK: command id and MAV_RESULT (0 accepted).
    void commandAcknowledged(int command, int result);
    void adapterChanged();

private:
    TelemetryService(std::unique_ptr<TelemetryWriter> own, TelemetryWriter *given, AdapterFactory factory);
    void handleDetectionData(const QByteArray &bytes);
    void stopDetection(const QString &name);
    void stopPeriodicWork(ProtocolAdapter *adapter);
    void setPositionValid(bool valid);
    void setDetecting(bool detecting);
    void setDeviceHeading(double heading);
    void replaceAdapter(std::unique_ptr<ProtocolAdapter> adapter);
    // The call on the current adapter; with none, completes (forward) or fails (forwardOrFail).
    QFuture<void> forward(const std::function<QFuture<void>(ProtocolAdapter &)> &call);
    QFuture<void> forwardOrFail(const std::function<QFuture<void>(ProtocolAdapter &)> &call);

    AdapterFactory m_factory;
    LinkSender m_link;
    std::unique_ptr<TelemetryWriter> m_ownWriter;
    TelemetryWriter &m_writer;
    std::unique_ptr<ProtocolAdapter> m_adapter;
    sv::Observable<bool> m_isPositionValid{false};
    sv::Observable<double> m_deviceHeading{0.0};
    sv::Observable<QString> m_currentProtocol{QString()};
    sv::Observable<bool> m_isDetecting{false};
    int m_mavlinkVotes = 0;
    int m_crsfVotes = 0;
    int m_mspVotes = 0;
    int m_adapterRevision = 0;
    sv::TimerHandle m_detectionTimer;
    struct Candidate {
        std::unique_ptr<TelemetryWriter> writer;
        std::unique_ptr<ProtocolAdapter> adapter;
    };
    Candidate m_mavlinkCandidate, m_crsfCandidate, m_mspCandidate;
};
