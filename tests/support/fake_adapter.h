#pragma once

#include "services/telemetry/protocol/protocol_adapter.h"

// An adapter that does nothing: every operation finishes at once. Tests override what they watch.
class NullAdapter : public ProtocolAdapter {
public:
    NullAdapter(TelemetryData &d, QString name) : ProtocolAdapter(d), m_name(std::move(name)) {}
    QString protocolName() const override { return m_name; }
    void handleRawData(const QByteArray &) override {}
    std::optional<double> batteryVoltage() const override { return std::nullopt; }
    QFuture<void> requestParameters(ProgressCallback) override { return called("requestParameters"); }
    QFuture<void> requestParameter(const QString &) override { return called("requestParameter"); }
    QFuture<void> setParameter(const QString &, double) override { return called("setParameter"); }
    QFuture<void> goLocation(const QGeoCoordinate &) override { return called("goLocation"); }
    QFuture<void> rebootAutopilot() override { return called("reboot"); }
    void requestAutopilotVersion() override { called("version"); }
    QFuture<bool> uploadMission() override {
        called("upload");
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<void> startMagCalibration() override { return called("magStart"); }
    QFuture<void> acceptMagCalibration() override { return called("magAccept"); }
    QFuture<void> cancelMagCalibration() override { return called("magCancel"); }
    QFuture<void> startAccelerometerCalibration() override { return called("accel"); }
    QFuture<void> sendAccelCalPosition(int) override { return called("accelPos"); }
    QFuture<void> startAirspeedCalibration() override { return called("airspeed"); }
    QFuture<void> startBoardLevelCalibration() override { return called("level"); }
    void setFlightMode(const QString &name) override { onCall(QStringLiteral("mode ") + name); }
    void setArmed(bool armed) override { called(armed ? "arm" : "disarm"); }

protected:
    // Every operation reports here first.
    virtual void onCall(const QString &) {}
    QFuture<void> called(const char *what) {
        onCall(QLatin1String(what));
        return done();
    }
    QString m_name;
};
