#include "telemetry_service.h"

#include "models/flight_mode.h"
#include "models/waypoint/waypoint.h"
#include "services/telemetry/protocol/crsf_adapter.h"
#include "services/telemetry/protocol/mavlink_adapter.h"
#include "services/telemetry/protocol/msp/msp_adapter.h"
#include "utils/log_util.h"
#include "utils/mavlink_command_util.h"
#include "utils/storage_util.h"

namespace {
QFuture<void> ready() { return QtFuture::makeReadyFuture(); }
QFuture<void> failed(const QString &message) { return QtFuture::makeExceptionalFuture<void>(AdapterError(message)); }
} // namespace

std::unique_ptr<ProtocolAdapter> TelemetryService::createAdapter(const QString &name, TelemetryData &data) {
    if (name == QLatin1String("mavlink"))
        return std::make_unique<MavlinkAdapter>(data);
    if (name == QLatin1String("crsf"))
        return std::make_unique<CrsfAdapter>(data);
    if (name == QLatin1String("msp"))
        return std::make_unique<MspAdapter>(data);
    return nullptr;
}

TelemetryService::TelemetryService(AdapterFactory factory)
    : m_factory(factory ? std::move(factory) : AdapterFactory(&TelemetryService::createAdapter)) {}

TelemetryService::~TelemetryService() {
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

TelemetryService::Kind TelemetryService::kind() const {
    if (!m_adapter)
        return Kind::none;
    const QString name = m_adapter->protocolName();
    return name == QLatin1String("mavlink") ? Kind::mavlink : name == QLatin1String("crsf") ? Kind::crsf : Kind::msp;
}

void TelemetryService::handleRawData(const QByteArray &bytes) {
    if (m_isDetecting) {
        handleDetectionData(bytes);
        return;
    }
    if (!m_adapter) {
        LogUtil::w(QStringLiteral("未设置协议适配器"));
        return;
    }
    m_adapter->handleRawData(bytes);
    setPositionValid(m_data.satelliteCount() > 3);
}

void TelemetryService::stopPeriodicWork(ProtocolAdapter *adapter) {
    if (adapter)
        adapter->dispose();
}

QFuture<void> TelemetryService::startProtocolDetection() {
    if (m_isDetecting)
        return ready();
    stopPeriodicWork(m_adapter.get());
    replaceAdapter(nullptr);
    m_mavlinkVotes = m_crsfVotes = m_mspVotes = 0;
    setDetecting(true);
    auto make = [this](const char *name) {
        Candidate c;
        c.data = std::make_unique<TelemetryData>();
        c.adapter = m_factory(QLatin1String(name), *c.data);
        return c;
    };
    m_mavlinkCandidate = make("mavlink");
    m_crsfCandidate = make("crsf");
    m_mspCandidate = make("msp");
    for (Candidate *c : {&m_mavlinkCandidate, &m_crsfCandidate, &m_mspCandidate})
        if (c->adapter)
            c->adapter->init();
    m_detectionTimer.cancel();
    m_detectionTimer = sv::Scheduler::current().singleShot(kDetectionTimeoutMs, this,
                                                           [this] { stopDetection(QStringLiteral("mavlink")); });
    return ready();
}

void TelemetryService::handleDetectionData(const QByteArray &bytes) {
    try {
        auto vote = [&bytes](Candidate &c, int &votes) {
            if (!c.adapter)
                return;
            c.adapter->handleRawData(bytes);
            if (c.adapter->batteryVoltage())
                ++votes;
        };
        vote(m_mavlinkCandidate, m_mavlinkVotes);
        vote(m_crsfCandidate, m_crsfVotes);
        vote(m_mspCandidate, m_mspVotes);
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
    setDetecting(false);
    for (Candidate *c : {&m_mavlinkCandidate, &m_crsfCandidate, &m_mspCandidate}) {
        if (c->adapter)
            c->adapter->dispose();
        // Dropped later: this may run inside the candidate's own call chain.
        if (c->adapter)
            c->adapter.release()->deleteLater();
        c->data.reset();
    }
    setAdapter(name);
    requestParametersInit();
}

void TelemetryService::setAdapter(const QString &name) {
    stopPeriodicWork(m_adapter.get());
    const QString lower = name.toLower();
    std::unique_ptr<ProtocolAdapter> adapter;
    if (lower == QLatin1String("mavlink") || lower == QLatin1String("crsf") || lower == QLatin1String("msp"))
        adapter = m_factory(lower, m_data);
    if (!adapter)
        throw AdapterError(QStringLiteral("不支持的协议: ") + name);
    replaceAdapter(std::move(adapter));
    m_adapter->init();
    StorageUtil::setString(QStringLiteral("telemetryProtocol"), name);
    if (m_currentProtocol.assign(name))
        emit currentProtocolChanged();
}

void TelemetryService::replaceAdapter(std::unique_ptr<ProtocolAdapter> adapter) {
    if (!adapter && !m_adapter)
        return;
    m_adapter = std::move(adapter);
    if (m_adapter)
        connect(m_adapter.get(), &ProtocolAdapter::commandAcknowledged, this, &TelemetryService::commandAcknowledged);
    ++m_adapterRevision;
    emit adapterChanged();
}

ProtocolAdapter *TelemetryService::protocolAdapter() {
    if (!m_adapter) {
        replaceAdapter(m_factory(QStringLiteral("mavlink"), m_data));
        if (m_adapter) {
            m_adapter->init();
        }
    }
    return m_adapter.get();
}

void TelemetryService::clearData() {
    setPositionValid(false);
    m_data.clear();
}

QFuture<void> TelemetryService::requestParametersInit() { return requestParameters(); }

QFuture<void> TelemetryService::requestParameters(ProtocolAdapter::ProgressCallback onProgress) {
    if (!m_adapter)
        return ready();
    return m_adapter->requestParameters(std::move(onProgress));
}

QFuture<void> TelemetryService::setParameter(const QString &name, double value) {
    switch (kind()) {
        case Kind::none: return ready();
        case Kind::crsf:
            LogUtil::d(QStringLiteral("CRSF 协议不支持"));
            return QtFuture::makeExceptionalFuture<void>(UnimplementedOperation(QStringLiteral("setParameter")));
        default: return m_adapter->setParameter(name, value);
    }
}

QFuture<bool> TelemetryService::uploadMission(const std::vector<Waypoint> &waypoints) {
    if (!m_adapter) {
        LogUtil::d(QStringLiteral("未初始化协议适配器"));
        return QtFuture::makeReadyFuture(false);
    }
    if (waypoints.empty()) {
        LogUtil::d(QStringLiteral("航点列表为空"));
        return QtFuture::makeReadyFuture(false);
    }
    const int count = static_cast<int>(waypoints.size());
    if (kind() == Kind::mavlink)
        m_adapter->prepareMissionUpload(waypoints);
    m_data.updateWaypoints(waypoints, count);
    LogUtil::d(QStringLiteral("准备上传 %1 个航点").arg(count));
    if (kind() != Kind::mavlink) {
        LogUtil::d(QStringLiteral("上传航点任务失败: ") +
                   UnimplementedOperation(QStringLiteral("uploadMission")).message());
        return QtFuture::makeReadyFuture(false);
    }
    return m_adapter->uploadMission().onFailed([](const std::exception &e) -> bool {
        LogUtil::d(QStringLiteral("上传航点任务失败: ") + QString::fromUtf8(e.what()));
        // A failure with a reason for the user goes on to the caller; any other is a plain false.
        if (const auto *reason = dynamic_cast<const MissionTransferError *>(&e))
            throw *reason;
        return false;
    });
}

void TelemetryService::requestWaypoints() {
    switch (kind()) {
        case Kind::none: LogUtil::d(QStringLiteral("未初始化协议适配器，无法请求航点列表")); break;
        case Kind::mavlink:
            // Through the adapter when it is the real one, so a lost request is sent again.
            if (auto *mavlink = dynamic_cast<MavlinkAdapter *>(m_adapter.get()))
                mavlink->requestMissionList();
            else
                MavlinkCommandUtil::requestMissionList();
            break;
        default: break;
    }
}

void TelemetryService::setFlightMode(const QString &name) {
    switch (kind()) {
        case Kind::none: break;
        case Kind::crsf: LogUtil::d(QStringLiteral("CRSF 协议不支持设置飞行模式")); break;
        default: m_adapter->setFlightMode(name); break; // MSP ignores it
    }
}

void TelemetryService::setArmed(bool armed) {
    switch (kind()) {
        case Kind::none: break;
        case Kind::crsf: LogUtil::d(QStringLiteral("CRSF 协议不支持设置锁定状态")); break;
        default: m_adapter->setArmed(armed); break; // MSP ignores it
    }
}

bool TelemetryService::supports(VehicleOperation::Operation operation) const {
    return m_adapter && m_adapter->supports(operation);
}

QFuture<void> TelemetryService::goLocation(const QGeoCoordinate &coordinate) {
    LogUtil::d(QStringLiteral("gogo go"));
    switch (kind()) {
        case Kind::none:
            LogUtil::d(QStringLiteral("未初始化协议适配器"));
            return failed(QStringLiteral("未初始化协议适配器"));
        case Kind::crsf:
            LogUtil::d(QStringLiteral("CRSF 协议不支持"));
            return QtFuture::makeExceptionalFuture<void>(UnimplementedOperation(QStringLiteral("goLocation")));
        default: return m_adapter->goLocation(coordinate);
    }
}

QFuture<void> TelemetryService::rebootAutopilot() {
    if (!m_adapter) {
        LogUtil::d(QStringLiteral("未初始化协议适配器"));
        return failed(QStringLiteral("未初始化协议适配器"));
    }
    LogUtil::d(QStringLiteral("开始重启飞控..."));
    return m_adapter->rebootAutopilot()
        .then([] { LogUtil::d(QStringLiteral("飞控重启命令发送成功")); })
        .onFailed([](const std::exception &e) {
            LogUtil::e(QStringLiteral("重启飞控失败: ") + QString::fromUtf8(e.what()));
            throw;
        });
}

void TelemetryService::requestAutopilotVersion() {
    switch (kind()) {
        case Kind::none: LogUtil::d(QStringLiteral("未初始化协议适配器")); break;
        case Kind::mavlink: m_adapter->requestAutopilotVersion(); break;
        case Kind::crsf: LogUtil::d(QStringLiteral("CRSF 协议不支持请求飞控版本信息")); break;
        case Kind::msp: LogUtil::d(QStringLiteral("MSP协议请求飞控版本信息功能待实现")); break;
    }
}

QFuture<void> TelemetryService::sendSetMessageInvertCommand() {
    if (kind() == Kind::mavlink)
        MavlinkCommandUtil::sendSetMessageInvertCommand();
    return ready();
}

QFuture<void> TelemetryService::forward(const char *crsfLog,
                                        const std::function<QFuture<void>(ProtocolAdapter &)> &call, bool crsfFails) {
    switch (kind()) {
        case Kind::none: return ready();
        case Kind::crsf:
            if (crsfFails) {
                LogUtil::d(QString::fromUtf8(crsfLog));
                return QtFuture::makeExceptionalFuture<void>(UnimplementedOperation(QStringLiteral("calibration")));
            }
            [[fallthrough]];
        default: return call(*m_adapter);
    }
}

QFuture<void> TelemetryService::startCompassCalibration() {
    return forward(
        "", [](ProtocolAdapter &a) { return a.startMagCalibration(); }, false);
}
QFuture<void> TelemetryService::acceptCompassCalibration() {
    return forward(
        "CRSF 协议不支持校准", [](ProtocolAdapter &a) { return a.acceptMagCalibration(); }, true);
}
QFuture<void> TelemetryService::cancelCompassCalibration() {
    return forward(
        "CRSF 协议不支持校准", [](ProtocolAdapter &a) { return a.cancelMagCalibration(); }, true);
}
QFuture<void> TelemetryService::startAccelerometerCalibration() {
    return forward(
        "", [](ProtocolAdapter &a) { return a.startAccelerometerCalibration(); }, false);
}
QFuture<void> TelemetryService::sendAccelCalPosition(int position) {
    if (kind() == Kind::crsf || kind() == Kind::msp)
        return ready();
    return forward(
        "", [position](ProtocolAdapter &a) { return a.sendAccelCalPosition(position); }, false);
}
QFuture<void> TelemetryService::startAirspeedCalibration() {
    if (!m_adapter) {
        LogUtil::e(QStringLiteral("未设置协议适配器"));
        return failed(QStringLiteral("未设置协议适配器"));
    }
    return m_adapter->startAirspeedCalibration();
}
QFuture<void> TelemetryService::startBoardLevelCalibration() {
    if (!m_adapter) {
        LogUtil::e(QStringLiteral("未设置协议适配器"));
        return failed(QStringLiteral("未设置协议适配器"));
    }
    return forward(
        "CRSF 协议不支持校准", [](ProtocolAdapter &a) { return a.startBoardLevelCalibration(); }, true);
}
