/*
 * Routes received blocks and outgoing commands through one installed adapter, m_adapter, and picks
 * it by letting three trial adapters decode the same bytes. While m_isDetecting is set, blocks go
 * to the trials and their vote counts; otherwise they go to m_adapter, which writes the shared
 * record through m_writer. A race drops the installed adapter at its start and ends in
 * stopDetection, by votes or by timeout, which installs the winner through setAdapter. Installing
 * and dropping pass through replaceAdapter, so the signal connection and the revision stay in step
 * with m_adapter. Commands check m_adapter first; without one they complete, fail or do nothing,
 * depending on the command.
 */
#include "telemetry_service.h"

#include "models/flight_mode.h"
#include "models/waypoint/waypoint.h"
#include "services/telemetry/protocol/crsf_adapter.h"
#include "services/telemetry/protocol/mavlink_adapter.h"
#include "services/telemetry/protocol/msp/msp_adapter.h"
#include "utils/log_util.h"
#include "utils/storage_util.h"

namespace {
QFuture<void> ready() { return QtFuture::makeReadyFuture(); }
// The error travels inside the future instead of being thrown at the call, so callers handle a
// missing adapter the same way as a failed operation.
QFuture<void> failed(const QString &message) { return QtFuture::makeExceptionalFuture<void>(AdapterError(message)); }
} // namespace

// Names are compared exactly, so the caller must pass them in lower case. An unknown name gives
// null, which setAdapter turns into an AdapterError and the race treats as a candidate that takes
// no part.
std::unique_ptr<ProtocolAdapter> TelemetryService::createAdapter(const QString &name, TelemetryWriter &writer,
                                                                 const LinkSender &link) {
    if (name == QLatin1String("mavlink"))
        return std::make_unique<MavlinkAdapter>(writer, link);
    if (name == QLatin1String("crsf"))
        return std::make_unique<CrsfAdapter>(writer, link);
    if (name == QLatin1String("msp"))
        return std::make_unique<MspAdapter>(writer, link);
    return nullptr;
}

TelemetryService::TelemetryService(AdapterFactory factory)
    : TelemetryService(std::make_unique<TelemetryWriter>(), nullptr, std::move(factory)) {}

TelemetryService::TelemetryService(TelemetryWriter &writer, AdapterFactory factory)
    : TelemetryService(nullptr, &writer, std::move(factory)) {}

// The public constructors pass exactly one of own and given. m_ownWriter is declared before
// m_writer, so it is already filled when the reference binds to it; swapping the two members would
// bind to an empty pointer. An empty factory falls back to createAdapter.
TelemetryService::TelemetryService(std::unique_ptr<TelemetryWriter> own, TelemetryWriter *given, AdapterFactory factory)
    : m_factory(factory ? std::move(factory) : AdapterFactory(&TelemetryService::createAdapter)),
      m_ownWriter(std::move(own)), m_writer(given ? *given : *m_ownWriter) {}

TelemetryService::~TelemetryService() {
    // Cancelled first, so the timeout cannot install an adapter on a service that is being torn
    // down.
    m_detectionTimer.cancel();
    for (Candidate *c : {&m_mavlinkCandidate, &m_crsfCandidate, &m_mspCandidate})
        if (c->adapter)
            c->adapter->dispose();
    if (m_adapter)
        m_adapter->dispose();
}

void TelemetryService::onStart() {
    // This desktop has no compass heading stream: the heading stays 0.
}

SV_OBSERVABLE_SETTER(TelemetryService, setPositionValid, m_isPositionValid, bool, isPositionValidChanged)
SV_OBSERVABLE_SETTER(TelemetryService, setDetecting, m_isDetecting, bool, isDetectingChanged)
SV_OBSERVABLE_SETTER(TelemetryService, setDeviceHeading, m_deviceHeading, double, deviceHeadingChanged)

void TelemetryService::setLinkSender(LinkSender link) { m_link = std::move(link); }

void TelemetryService::handleRawData(const QByteArray &bytes) {
    // During a race the shared record stays out of it: the trials decode into their own scratch
    // records.
    if (m_isDetecting) {
        handleDetectionData(bytes);
        return;
    }
    if (!m_adapter) {
        LogUtil::w(QStringLiteral("未设置协议适配器"));
        return;
    }
    m_adapter->handleRawData(bytes);
    // Judged again after each block from the record as it now stands: 3 satellites give false, 4
    // give true.
    setPositionValid(m_writer.data().satelliteCount() > 3);
}

void TelemetryService::stopPeriodicWork(ProtocolAdapter *adapter) {
    if (adapter)
        adapter->dispose();
}

// The returned future is complete at once and does not wait for a winner; isDetecting tells when
// the race is over.
QFuture<void> TelemetryService::startProtocolDetection() {
    if (m_isDetecting)
        return ready();
    stopPeriodicWork(m_adapter.get());
    // From here until a winner is installed there is normally no current adapter, so supports()
    // answers false and commands take their no-adapter path.
    replaceAdapter(nullptr);
    m_mavlinkVotes = m_crsfVotes = m_mspVotes = 0;
    setDetecting(true);
    auto make = [this](const char *name) {
        Candidate c;
        c.writer = std::make_unique<TelemetryWriter>();
        // The trial gets the real link but a scratch writer, so what it decodes from another
        // protocol's bytes never reaches the shared record.
        c.adapter = m_factory(QLatin1String(name), *c.writer, m_link);
        return c;
    };
    m_mavlinkCandidate = make("mavlink");
    m_crsfCandidate = make("crsf");
    m_mspCandidate = make("msp");
    for (Candidate *c : {&m_mavlinkCandidate, &m_crsfCandidate, &m_mspCandidate})
        if (c->adapter)
            c->adapter->init();
    m_detectionTimer.cancel();
    // Reached when no candidate collects kVotesToWin votes within kDetectionTimeoutMs;
    // stopDetection cancels it when a vote decides earlier.
    m_detectionTimer = sv::Scheduler::current().singleShot(kDetectionTimeoutMs, this,
                                                           [this] { stopDetection(QStringLiteral("mavlink")); });
    return ready();
}

void TelemetryService::handleDetectionData(const QByteArray &bytes) {
    // An exception from a trial, or from installing the winner, ends here and does not reach the
    // transport. Votes already counted for this block are kept.
    try {
        auto vote = [&bytes](Candidate &c, int &votes) {
            if (!c.adapter)
                return;
            c.adapter->handleRawData(bytes);
            // The voltage is the last one decoded, so a block without battery data still adds a
            // vote once a value is held. A trial that first decodes one in block 3 and keeps it
            // has its fifth vote at block 7.
            if (c.adapter->batteryVoltage())
                ++votes;
        };
        vote(m_mavlinkCandidate, m_mavlinkVotes);
        vote(m_crsfCandidate, m_crsfVotes);
        vote(m_mspCandidate, m_mspVotes);
        // Checked only after all three have voted. When two reach 5 on the same block, the order
        // here decides: MAVLink before CRSF before MSP.
        if (m_mavlinkVotes >= kVotesToWin)
            stopDetection(QStringLiteral("mavlink"));
        else if (m_crsfVotes >= kVotesToWin)
            stopDetection(QStringLiteral("crsf"));
        else if (m_mspVotes >= kVotesToWin)
            stopDetection(QStringLiteral("msp"));
    } catch (const std::exception &e) {
        LogUtil::d(QStringLiteral("协议检测数据处理错误: ") + QString::fromUtf8(e.what()));
    }
}

void TelemetryService::stopDetection(const QString &name) {
    m_detectionTimer.cancel();
    // Cleared before the winner is installed, so the next block goes to m_adapter and a new race
    // can be started.
    setDetecting(false);
    for (Candidate *c : {&m_mavlinkCandidate, &m_crsfCandidate, &m_mspCandidate}) {
        if (c->adapter) {
            c->adapter->dispose();
            // Dropped later: this may run inside the candidate's own call chain. The adapter
            // writes through its scratch writer until then, so the writer goes with it.
            ProtocolAdapter *adapter = c->adapter.release();
            TelemetryWriter *writer = c->writer.release();
            // QObject emits destroyed from its base destructor, after the adapter's own destructor
            // has run, so the writer is still there for anything that destructor does. The lambda
            // is the writer's only owner from here on.
            connect(adapter, &QObject::destroyed, adapter, [writer] { delete writer; });
            adapter->deleteLater();
        }
        // Frees the scratch writer of a candidate whose factory gave no adapter; after a release
        // above it does nothing. Either way the slot is empty for the next race.
        c->writer.reset();
    }
    // Must come before the parameter request, which goes to m_adapter and would otherwise complete
    // without sending.
    setAdapter(name);
    requestParametersInit();
}

void TelemetryService::setAdapter(const QString &name) {
    stopPeriodicWork(m_adapter.get());
    // Only the lookup uses lower case. "MAVLink" asks the factory for "mavlink", while the stored
    // setting and currentProtocol keep "MAVLink".
    const QString lower = name.toLower();
    std::unique_ptr<ProtocolAdapter> adapter;
    if (lower == QLatin1String("mavlink") || lower == QLatin1String("crsf") || lower == QLatin1String("msp"))
        adapter = m_factory(lower, m_writer, m_link);
    if (!adapter)
        throw AdapterError(QStringLiteral("不支持的协议: ") + name);
    // Installed before init(), so a command acknowledgement emitted during init() is already
    // forwarded.
    replaceAdapter(std::move(adapter));
    m_adapter->init();
    StorageUtil::setString(QStringLiteral("telemetryProtocol"), name);
    if (m_currentProtocol.assign(name))
        emit currentProtocolChanged();
}

void TelemetryService::replaceAdapter(std::unique_ptr<ProtocolAdapter> adapter) {
    // Dropping nothing is no change: the revision stays and no binding is re-evaluated.
    if (!adapter && !m_adapter)
        return;
    // The previous adapter is destroyed right here, and its signal connection goes with it, so
    // callers must not be running inside that adapter.
    m_adapter = std::move(adapter);
    if (m_adapter)
        connect(m_adapter.get(), &ProtocolAdapter::commandAcknowledged, this, &TelemetryService::commandAcknowledged);
    // Raised before the signal, so a binding that reads it on adapterChanged sees the new value. A
    // race started with an adapter installed moves it twice: from 4 to 5 on the drop, to 6 on the
    // winner.
    ++m_adapterRevision;
    emit adapterChanged();
}

// Unlike setAdapter, this leaves the stored setting and currentProtocol alone. The result is still
// null if the factory gives no adapter.
ProtocolAdapter *TelemetryService::protocolAdapter() {
    if (!m_adapter) {
        replaceAdapter(m_factory(QStringLiteral("mavlink"), m_writer, m_link));
        if (m_adapter) {
            m_adapter->init();
        }
    }
    return m_adapter.get();
}

void TelemetryService::clearStatusMessages() { m_writer.clearStatusMessages(); }

// The adapter stays installed; only what it has decoded so far is dropped.
void TelemetryService::clearData() {
    setPositionValid(false);
    m_writer.clear();
}

QFuture<void> TelemetryService::requestParametersInit() { return requestParameters(); }

QFuture<void> TelemetryService::requestParameters(ProtocolAdapter::ProgressCallback onProgress) {
    if (!m_adapter)
        return ready();
    return m_adapter->requestParameters(std::move(onProgress));
}

QFuture<void> TelemetryService::setParameter(const QString &name, double value) {
    // Nothing was written: a caller that reported success here would tell the user a change
    // reached a vehicle that was never there.
    if (!m_adapter)
        return failed(QStringLiteral("not connected"));
    return m_adapter->setParameter(name, value);
}

QFuture<bool> TelemetryService::uploadMission(const std::vector<Waypoint> &waypoints) {
    if (!m_adapter) {
        LogUtil::d(QStringLiteral("未初始化协议适配器"));
        return QtFuture::makeReadyFuture(false);
    }
    // Returns before the record is touched, so an empty list does not wipe the mission shown
    // there.
    if (waypoints.empty()) {
        LogUtil::d(QStringLiteral("航点列表为空"));
        return QtFuture::makeReadyFuture(false);
    }
    const int count = static_cast<int>(waypoints.size());
    m_adapter->prepareMissionUpload(waypoints);
    // The record takes the mission before the transfer starts and keeps it whatever the upload's
    // outcome.
    m_writer.updateWaypoints(waypoints, count);
    LogUtil::d(QStringLiteral("准备上传 %1 个航点").arg(count));
    // An UnimplementedOperation is an AdapterError but not a MissionTransferError, so a refusal
    // becomes false, while a MissionTransferError is thrown again and stays in the returned
    // future.
    return m_adapter->uploadMission().onFailed([](const std::exception &e) -> bool {
        LogUtil::d(QStringLiteral("上传航点任务失败: ") + QString::fromUtf8(e.what()));
        // A failure with a reason for the user goes on to the caller; any other is a plain false.
        if (const auto *reason = dynamic_cast<const MissionTransferError *>(&e))
            throw *reason;
        return false;
    });
}

// The adapter's future is dropped; the mission itself arrives later, through the record.
void TelemetryService::requestWaypoints() {
    if (!m_adapter) {
        LogUtil::d(QStringLiteral("未初始化协议适配器，无法请求航点列表"));
        return;
    }
    m_adapter->requestMissionList();
}

void TelemetryService::setFlightMode(const QString &name) {
    if (m_adapter)
        m_adapter->setFlightMode(name);
}

void TelemetryService::setArmed(bool armed) {
    if (m_adapter)
        m_adapter->setArmed(armed);
}

bool TelemetryService::supports(VehicleOperation::Operation operation) const {
    return m_adapter && m_adapter->supports(operation);
}

QFuture<void> TelemetryService::goLocation(const QGeoCoordinate &coordinate) {
    LogUtil::d(QStringLiteral("gogo go"));
    if (!m_adapter) {
        LogUtil::d(QStringLiteral("未初始化协议适配器"));
        return failed(QStringLiteral("未初始化协议适配器"));
    }
    return m_adapter->goLocation(coordinate);
}

QFuture<void> TelemetryService::rebootAutopilot() {
    if (!m_adapter) {
        LogUtil::d(QStringLiteral("未初始化协议适配器"));
        return failed(QStringLiteral("未初始化协议适配器"));
    }
    LogUtil::d(QStringLiteral("开始重启飞控..."));
    // On failure the first step is skipped and the second logs the error and rethrows it, so the
    // caller's future still fails.
    return m_adapter->rebootAutopilot()
        .then([] { LogUtil::d(QStringLiteral("飞控重启命令发送成功")); })
        .onFailed([](const std::exception &e) {
            LogUtil::e(QStringLiteral("重启飞控失败: ") + QString::fromUtf8(e.what()));
            throw;
        });
}

void TelemetryService::requestAutopilotVersion() {
    if (!m_adapter) {
        LogUtil::d(QStringLiteral("未初始化协议适配器"));
        return;
    }
    m_adapter->requestAutopilotVersion();
}

QFuture<void> TelemetryService::sendSetMessageInvertCommand() {
    if (m_adapter)
        m_adapter->sendSetMessageInvertCommand();
    // Already complete, with or without an adapter; it does not carry the adapter's answer.
    return ready();
}

// The call runs at once, and a refusal or failure by the adapter comes back unchanged in its
// future. Completion can also mean that there was no adapter, so use this only where that is
// acceptable.
QFuture<void> TelemetryService::forward(const std::function<QFuture<void>(ProtocolAdapter &)> &call) {
    return m_adapter ? call(*m_adapter) : ready();
}

QFuture<void> TelemetryService::forwardOrFail(const std::function<QFuture<void>(ProtocolAdapter &)> &call) {
    if (!m_adapter) {
        LogUtil::e(QStringLiteral("未设置协议适配器"));
        return failed(QStringLiteral("未设置协议适配器"));
    }
    return call(*m_adapter);
}

QFuture<void> TelemetryService::startCompassCalibration() {
    return forward([](ProtocolAdapter &a) { return a.startMagCalibration(); });
}
QFuture<void> TelemetryService::acceptCompassCalibration() {
    return forward([](ProtocolAdapter &a) { return a.acceptMagCalibration(); });
}
QFuture<void> TelemetryService::cancelCompassCalibration() {
    return forward([](ProtocolAdapter &a) { return a.cancelMagCalibration(); });
}
QFuture<void> TelemetryService::startAccelerometerCalibration() {
    // A new run: the vehicle's first position request must be seen as a change even when the
    // last run ended on the same position.
    m_writer.setAccelCalPosition(0);
    // Sent after the reset, so the reset cannot overwrite a position the new run reports.
    return forward([](ProtocolAdapter &a) { return a.startAccelerometerCalibration(); });
}
QFuture<void> TelemetryService::sendAccelCalPosition(int position) {
    return forward([position](ProtocolAdapter &a) { return a.sendAccelCalPosition(position); });
}
QFuture<void> TelemetryService::startAirspeedCalibration() {
    return forwardOrFail([](ProtocolAdapter &a) { return a.startAirspeedCalibration(); });
}
// Completion tells the caller that the vehicle accepted, so a missing adapter has to fail here
// rather than complete.
QFuture<void> TelemetryService::storeParameters() {
    return forwardOrFail([](ProtocolAdapter &a) { return a.storeParameters(); });
}
QFuture<void> TelemetryService::startBoardLevelCalibration() {
    return forwardOrFail([](ProtocolAdapter &a) { return a.startBoardLevelCalibration(); });
}
