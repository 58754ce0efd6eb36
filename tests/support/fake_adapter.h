#pragma once

#include "models/parameter.h"
#include "models/telemetry_data.h"
#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/protocol_adapter.h"
#include "services/telemetry/telemetry_service.h"

#include <QSet>
#include <QStringList>

// What the real adapter of that protocol answers: a fake that stands in for "msp" or "crsf"
// carries out exactly what the real one does.
inline bool realAdapterSupports(const QString &protocol, VehicleOperation::Operation operation) {
    TelemetryWriter scratch;
    const auto real = TelemetryService::createAdapter(protocol, scratch, LinkSender());
    return real && real->supports(operation);
}

// An adapter that carries every operation out by doing nothing: each finishes at once. It holds
// no mission to download, so it does not offer that (a planner then reads the record at once).
// Tests override what they watch (the do* functions) and, for a narrower link, supports().
class NullAdapter : public ProtocolAdapter {
public:
    NullAdapter(TelemetryWriter &d, QString name) : ProtocolAdapter(d), m_name(std::move(name)) {}
    QString protocolName() const override { return m_name; }
    void handleRawData(const QByteArray &) override {}
    std::optional<double> batteryVoltage() const override { return std::nullopt; }
    bool supports(Operation op) const override { return op != VehicleOperation::MissionDownload; }

protected:
    QFuture<void> doRequestParameters(const ProgressCallback &) override { return called("requestParameters"); }
    QFuture<void> doRequestParameter(const QString &) override { return called("requestParameter"); }
    QFuture<void> doSetParameter(const QString &, double) override { return called("setParameter"); }
    QFuture<void> doGoLocation(const QGeoCoordinate &) override { return called("goLocation"); }
    QFuture<void> doRebootAutopilot() override { return called("reboot"); }
    QFuture<void> doRequestAutopilotVersion() override { return called("version"); }
    QFuture<void> doRequestMissionList() override { return called("missionList"); }
    QFuture<bool> doUploadMission() override {
        called("upload");
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<void> doStartMagCalibration() override { return called("magStart"); }
    QFuture<void> doAcceptMagCalibration() override { return called("magAccept"); }
    QFuture<void> doCancelMagCalibration() override { return called("magCancel"); }
    QFuture<void> doStartAccelerometerCalibration() override { return called("accel"); }
    QFuture<void> doSendAccelCalPosition(int) override { return called("accelPos"); }
    QFuture<void> doStartAirspeedCalibration() override { return called("airspeed"); }
    QFuture<void> doStartBoardLevelCalibration() override { return called("level"); }
    QFuture<void> doSetFlightMode(const QString &name) override {
        onCall(QStringLiteral("mode ") + name);
        return done();
    }
    QFuture<void> doSetArmed(bool armed) override { return called(armed ? "arm" : "disarm"); }
    QFuture<void> doSendSetMessageInvertCommand() override { return called("attitudeRate"); }

    // Every operation reports here first.
    virtual void onCall(const QString &) {}
    QFuture<void> called(const char *what) {
        onCall(QLatin1String(what));
        return done();
    }
    QString m_name;
};

// A vehicle that takes parameter writes: each is recorded in `calls` as "set:NAME=VALUE" and
// answered with the written value in the record, unless its name is in `failing` (then it fails
// with "refused NAME" and the record keeps its value).
class EchoingAdapter : public NullAdapter {
public:
    EchoingAdapter(TelemetryWriter &w, QStringList *calls, const QSet<QString> *failing)
        : NullAdapter(w, QStringLiteral("mavlink")), m_writer(w), m_calls(calls), m_failing(failing) {}

protected:
    QFuture<void> doSetParameter(const QString &name, double value) override {
        m_calls->append(QStringLiteral("set:%1=%2").arg(name).arg(value));
        if (m_failing->contains(name))
            return QtFuture::makeExceptionalFuture<void>(AdapterError(QStringLiteral("refused ") + name));
        const int index = m_writer.data().parameterIndex(name);
        const Parameter old = index >= 0 ? m_writer.data().parameters().at(index) : Parameter(name, 0, {}, 0, 0, 9);
        m_writer.updateParameter(Parameter(name, value, old.description(), old.min(), old.max(), old.type()));
        return done();
    }

    TelemetryWriter &m_writer;
    QStringList *m_calls;
    const QSet<QString> *m_failing;
};
