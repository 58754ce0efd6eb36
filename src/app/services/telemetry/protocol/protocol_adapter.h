#pragma once

#include "services/telemetry/protocol/vehicle_operation.h"

#include <QException>
#include <QFuture>
#include <QGeoCoordinate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TelemetryData;

// Failure of an adapter operation, carrying its text (callers show or log it).
class AdapterError : public QException {
public:
    explicit AdapterError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    AdapterError *clone() const override { return new AdapterError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An operation the link's protocol does not offer.
class UnimplementedOperation : public AdapterError {
public:
    explicit UnimplementedOperation(const QString &operation)
        : AdapterError(QStringLiteral("UnimplementedError: ") + operation) {}
    void raise() const override { throw *this; }
    UnimplementedOperation *clone() const override { return new UnimplementedOperation(*this); }
};

// A mission transfer that failed for a reason the user is shown as it stands (in the current
// language): an item refused before anything was sent, the vehicle's MISSION_ACK result, a frame
// that could not be sent.
class MissionTransferError : public AdapterError {
public:
    using AdapterError::AdapterError;
    void raise() const override { throw *this; }
    MissionTransferError *clone() const override { return new MissionTransferError(*this); }
};

// The common operations of the MAVLink, CRSF and MSP adapters. An adapter decodes received
// blocks into the TelemetryData it was given and sends what the screens ask for. Operations
// that take time return a future; a refused one finishes with an AdapterError (an
// UnimplementedOperation when the protocol lacks it). Decoding errors never leave
// handleRawData. Adapters live on the event loop thread.
class ProtocolAdapter : public QObject {
    Q_OBJECT

public:
    using ProgressCallback = std::function<void(int received, int total)>;

    explicit ProtocolAdapter(TelemetryData &data, QObject *parent = nullptr) : QObject(parent), m_data(data) {}
    ~ProtocolAdapter() override = default;

    TelemetryData &telemetryData() const { return m_data; }
    // "mavlink", "crsf" or "msp".
    virtual QString protocolName() const = 0;

    virtual QFuture<void> init() { return done(); }
    virtual void handleRawData(const QByteArray &bytes) = 0;
    // Stops the adapter's periodic work (timers).
    virtual void dispose() {}
    // The last decoded battery voltage, V; the protocol detection's vote.
    virtual std::optional<double> batteryVoltage() const = 0;

    virtual QFuture<void> requestParameters(ProgressCallback onProgress = {}) = 0;
    virtual QFuture<void> requestParameter(const QString &name) = 0;
    virtual QFuture<void> setParameter(const QString &name, double value) = 0;
    virtual QFuture<void> goLocation(const QGeoCoordinate &coordinate) = 0;
    virtual QFuture<void> rebootAutopilot() = 0;
    virtual void requestAutopilotVersion() = 0;
    virtual QFuture<bool> uploadMission() = 0;
    // Fills the adapter's mission buffer before uploadMission(); adapters without one ignore it.
    virtual void prepareMissionUpload(const std::vector<struct Waypoint> &waypoints) { (void)waypoints; }
    virtual QFuture<void> startMagCalibration() = 0;
    virtual QFuture<void> acceptMagCalibration() = 0;
    virtual QFuture<void> cancelMagCalibration() = 0;
    virtual QFuture<void> startAccelerometerCalibration() = 0;
    virtual QFuture<void> sendAccelCalPosition(int position) = 0;
    virtual QFuture<void> startAirspeedCalibration() = 0;
    virtual QFuture<void> startBoardLevelCalibration() = 0;
    // Flight mode by its name and arming; a protocol without them ignores the call.
    virtual void setFlightMode(const QString &name) { (void)name; }
    virtual void setArmed(bool armed) { (void)armed; }
    // Whether this protocol carries the operation out. False for what TelemetryService refuses,
    // fails or ignores on this protocol; a screen disables the matching control.
    virtual bool supports(VehicleOperation::Operation operation) const {
        (void)operation;
        return false;
    }

signals:
    // The vehicle answered a command (MAVLink COMMAND_ACK): the command id and its MAV_RESULT.
    void commandAcknowledged(int command, int result);

protected:
    static QFuture<void> done() { return QtFuture::makeReadyFuture(); }
    template <typename T = void>
    static QFuture<T> unimplemented(const QString &operation) {
        return QtFuture::makeExceptionalFuture<T>(UnimplementedOperation(operation));
    }

    TelemetryData &m_data;
};
