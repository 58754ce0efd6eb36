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

    explicit MspAdapter(TelemetryWriter &writer, LinkSender link = {});
    ~MspAdapter() override;

    QString protocolName() const override { return QStringLiteral("msp"); }

    QFuture<void> init() override;
    void dispose() override;
    void handleRawData(const QByteArray &bytes) override { m_parser.processData(bytes); }
    void handleRawData(const uint8_t *data, size_t size) { m_parser.processData(data, size); }
    std::optional<double> batteryVoltage() const override { return m_dataProcessor.batteryVoltage(); }
    bool isPolling() const { return m_pollTimer.isActive(); }

    // Reading and writing one parameter and fly-to are sent; everything else is refused.
    bool supports(Operation operation) const override {
        return operation == VehicleOperation::ParameterRead || operation == VehicleOperation::ParameterWrite ||
               operation == VehicleOperation::FlyTo;
    }

protected:
    QFuture<void> doRequestParameter(const QString &name) override;
    QFuture<void> doSetParameter(const QString &name, double value) override;
    QFuture<void> doGoLocation(const QGeoCoordinate &coordinate) override;
    QString refusalNote(Operation operation) const override;

private:
    MspDataProcessor m_dataProcessor;
    MspCommandSender m_commandSender;
    MspParser m_parser;
    sv::TimerHandle m_pollTimer;
};
