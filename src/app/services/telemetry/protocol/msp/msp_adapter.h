#pragma once

#include "msp_command_sender.h"
#include "msp_data_processor.h"
#include "msp_parser.h"

#include "reactive/scheduler.h"
#include "services/telemetry/protocol/protocol_adapter.h"

// The adapter of flight controllers that speak MSP v2. MSP answers only what is asked, so the
// adapter polls ten messages every 100 ms from init until dispose; the parser hands each
// response to the data processor, which writes the record and the shared FC store.
class MspAdapter : public ProtocolAdapter {
    Q_OBJECT

public:
    static constexpr int64_t kPollIntervalMs = 100;

    // transport: nullptr sends through the process-wide MspTransport::current().
    explicit MspAdapter(TelemetryData &data, const MspTransport *transport = nullptr);
    ~MspAdapter() override;

    QString protocolName() const override { return QStringLiteral("msp"); }

    QFuture<void> init() override;
    void dispose() override;
    void handleRawData(const QByteArray &bytes) override { m_parser.processData(bytes); }
    void handleRawData(const uint8_t *data, size_t size) { m_parser.processData(data, size); }
    std::optional<double> batteryVoltage() const override { return m_dataProcessor.batteryVoltage(); }
    bool isPolling() const { return m_pollTimer.isActive(); }

    QFuture<void> requestParameters(ProgressCallback = {}) override { return done(); }
    QFuture<void> requestParameter(const QString &name) override;
    QFuture<void> setParameter(const QString &name, double value) override;
    QFuture<void> goLocation(const QGeoCoordinate &coordinate) override;
    QFuture<void> rebootAutopilot() override { return done(); }
    void requestAutopilotVersion() override;
    QFuture<bool> uploadMission() override { return unimplemented<bool>(QStringLiteral("uploadMission")); }
    QFuture<void> startMagCalibration() override { return done(); }
    QFuture<void> acceptMagCalibration() override { return done(); }
    QFuture<void> cancelMagCalibration() override { return done(); }
    QFuture<void> startAccelerometerCalibration() override { return done(); }
    QFuture<void> sendAccelCalPosition(int) override { return done(); }
    QFuture<void> startAirspeedCalibration() override { return done(); }
    QFuture<void> startBoardLevelCalibration() override { return done(); }
    // Reading and writing one parameter and fly-to are sent; everything else is ignored.
    bool supports(VehicleOperation::Operation operation) const override {
        return operation == VehicleOperation::ParameterRead || operation == VehicleOperation::ParameterWrite ||
               operation == VehicleOperation::FlyTo;
    }

private:
    MspDataProcessor m_dataProcessor;
    MspCommandSender m_commandSender;
    MspParser m_parser;
    sv::TimerHandle m_pollTimer;
};
