#pragma once

#include "services/telemetry/protocol/link_sender.h"
#include "services/telemetry/protocol/vehicle_operation.h"

#include <QException>
#include <QFuture>
#include <QGeoCoordinate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TelemetryWriter;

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

// A parameter write the vehicle never answered: nothing says whether it took the value.
class UnconfirmedWrite : public AdapterError {
public:
    using AdapterError::AdapterError;
    void raise() const override { throw *this; }
    UnconfirmedWrite *clone() const override { return new UnconfirmedWrite(*this); }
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
// blocks into the record through the TelemetryWriter it was given (its only way to change the
// record) and sends what the screens ask for through the LinkSender it was given, and through
// nothing else.
//
// Each adapter answers which operations its protocol carries out (supports) and that answer is
// the whole policy: an operation it does not support is refused here, before the adapter sees
// it, with an UnimplementedOperation and nothing sent (the adapter may name the refusal in the
// debug log, refusalNote). A supported operation goes to the adapter's do* function. Operations
// that take time return a future; a failed one finishes with an AdapterError. Decoding errors
// never leave handleRawData. Adapters live on the event loop thread.
class ProtocolAdapter : public QObject {
    Q_OBJECT

public:
    using Operation = VehicleOperation::Operation;
    using ProgressCallback = std::function<void(int received, int total)>;

    explicit ProtocolAdapter(TelemetryWriter &writer, LinkSender link = {}, QObject *parent = nullptr)
        : QObject(parent), m_writer(writer), m_link(std::move(link)) {}
    ~ProtocolAdapter() override = default;

    // The link this adapter sends through.
    const LinkSender &link() const { return m_link; }
    // "mavlink", "crsf" or "msp".
    virtual QString protocolName() const = 0;

    virtual QFuture<void> init() { return done(); }
    virtual void handleRawData(const QByteArray &bytes) = 0;
    // Stops the adapter's periodic work (timers).
    virtual void dispose() {}
    // The last decoded battery voltage, V; the protocol detection's vote.
    virtual std::optional<double> batteryVoltage() const = 0;

    // Whether this protocol carries the operation out: true exactly when calling it sends to the
    // vehicle. A screen disables the matching control. None by default.
    virtual bool supports(Operation operation) const {
        (void)operation;
        return false;
    }

    // The operations; each is refused unless supports() answers true for it.
    QFuture<void> requestParameters(ProgressCallback onProgress = {});
    QFuture<void> requestParameter(const QString &name);
    QFuture<void> setParameter(const QString &name, double value);
    QFuture<void> goLocation(const QGeoCoordinate &coordinate);
    QFuture<void> rebootAutopilot();
    QFuture<void> requestAutopilotVersion();
    // Asks the vehicle for its mission (a download into the record).
    QFuture<void> requestMissionList();
    QFuture<bool> uploadMission();
    // Fills the adapter's mission buffer before uploadMission(); adapters without one ignore it.
    virtual void prepareMissionUpload(const std::vector<struct Waypoint> &waypoints) { (void)waypoints; }
    QFuture<void> startMagCalibration();
    QFuture<void> acceptMagCalibration();
    QFuture<void> cancelMagCalibration();
    QFuture<void> startAccelerometerCalibration();
    QFuture<void> sendAccelCalPosition(int position);
    QFuture<void> startAirspeedCalibration();
    QFuture<void> startBoardLevelCalibration();
    // Flight mode by its name, and arming.
    QFuture<void> setFlightMode(const QString &name);
    QFuture<void> setArmed(bool armed);
    // Asks the vehicle to stream its attitude faster.
    QFuture<void> sendSetMessageInvertCommand();
    // Asks the vehicle to keep its parameters in permanent storage; completes when the vehicle
    // accepted, fails when it refused or did not answer.
    QFuture<void> storeParameters();

    // The operation's name in an UnimplementedOperation ("setParameter", ...).
    static QString operationName(Operation operation);

signals:
    // The vehicle answered a command (MAVLink COMMAND_ACK): the command id and its MAV_RESULT.
    void commandAcknowledged(int command, int result);

protected:
    // What a supported operation does. Reached only when supports() answers true; an adapter
    // overrides those it supports (the defaults refuse).
    virtual QFuture<void> doRequestParameters(const ProgressCallback &onProgress);
    virtual QFuture<void> doRequestParameter(const QString &name);
    virtual QFuture<void> doSetParameter(const QString &name, double value);
    virtual QFuture<void> doGoLocation(const QGeoCoordinate &coordinate);
    virtual QFuture<void> doRebootAutopilot();
    virtual QFuture<void> doRequestAutopilotVersion();
    virtual QFuture<void> doRequestMissionList();
    virtual QFuture<bool> doUploadMission();
    virtual QFuture<void> doStartMagCalibration();
    virtual QFuture<void> doAcceptMagCalibration();
    virtual QFuture<void> doCancelMagCalibration();
    virtual QFuture<void> doStartAccelerometerCalibration();
    virtual QFuture<void> doSendAccelCalPosition(int position);
    virtual QFuture<void> doStartAirspeedCalibration();
    virtual QFuture<void> doStartBoardLevelCalibration();
    virtual QFuture<void> doSetFlightMode(const QString &name);
    virtual QFuture<void> doSetArmed(bool armed);
    virtual QFuture<void> doSendSetMessageInvertCommand();
    virtual QFuture<void> doStoreParameters();

    // The debug log line written when the operation is refused; none by default.
    virtual QString refusalNote(Operation operation) const {
        (void)operation;
        return {};
    }

    static QFuture<void> done() { return QtFuture::makeReadyFuture(); }
    // The refusal of an operation: its note in the debug log, then an UnimplementedOperation.
    template <typename T = void>
    QFuture<T> refuse(Operation operation) const {
        logRefusal(operation);
        return QtFuture::makeExceptionalFuture<T>(UnimplementedOperation(operationName(operation)));
    }

    TelemetryWriter &m_writer;

private:
    void logRefusal(Operation operation) const;
    // The call when the operation is supported, its refusal otherwise.
    template <typename T = void, typename F>
    QFuture<T> guarded(Operation operation, F &&call) {
        return supports(operation) ? call() : refuse<T>(operation);
    }

    LinkSender m_link;
};
