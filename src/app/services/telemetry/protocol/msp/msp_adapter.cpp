/*
 * Joins the MSP parts: a timer drives the command sender, received bytes pass through the parser
 * to the data processor, and guarded operations become single request frames.
 */
#include "msp_adapter.h"

#include "fc.h"

#include "utils/log_util.h"

// The base class is initialised first, so it receives `link` before the sender moves from it.
MspAdapter::MspAdapter(TelemetryWriter &writer, LinkSender link)
    : ProtocolAdapter(writer, link), m_dataProcessor(writer, FC::instance()), m_commandSender(std::move(link)),
      m_parser([this](const MspPacket &packet) { m_dataProcessor.processPacket(packet); }) {}

MspAdapter::~MspAdapter() { m_pollTimer.cancel(); }

// Calling this again drops a half-read frame and cancels the old timer before starting the new
// one, so poll cycles do not double up.
QFuture<void> MspAdapter::init() {
    m_parser.reset();
    m_pollTimer.cancel();
    m_pollTimer =
        sv::Scheduler::current().periodic(kPollIntervalMs, this, [this] { m_commandSender.requestAllData(); });
    return done();
}

void MspAdapter::dispose() { m_pollTimer.cancel(); }

QFuture<void> MspAdapter::doRequestParameter(const QString &name) {
    m_commandSender.requestParameter(name);
    return done();
}

QFuture<void> MspAdapter::doSetParameter(const QString &name, double value) {
    m_commandSender.setParameter(name, value);
    return done();
}

QFuture<void> MspAdapter::doGoLocation(const QGeoCoordinate &coordinate) {
    m_commandSender.goLocation(coordinate);
    return done();
}

QString MspAdapter::refusalNote(Operation operation) const {
    if (operation == VehicleOperation::AutopilotVersion)
        return QStringLiteral("MSP协议请求飞控版本信息功能待实现");
    return {};
}
