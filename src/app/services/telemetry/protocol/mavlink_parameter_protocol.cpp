#include "mavlink_parameter_protocol.h"

#include "data/parameter_metadata.h"
#include "models/telemetry_data.h"
#include "services/telemetry/protocol/protocol_adapter.h"
#include "utils/log_util.h"
#include "utils/mavlink_command_util.h"

#include "mavlink/messages.h"

#include <QPromise>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>

struct MavlinkParameterProtocol::PendingWrite {
    QString name;
    double value = 0;
    std::optional<double> answer; // value of the last PARAM_VALUE for the name since the write
    bool readBackSent = false;
    sv::TimerHandle timer;
    QPromise<void> promise;
};

namespace {

QFuture<void> afterDelay(int64_t delayMs, QObject *context) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    sv::Scheduler::current().singleShot(delayMs, context, [promise] { promise->finish(); });
    return future;
}

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

bool isSerialPortSetting(const QString &name) {
    return name.startsWith(QLatin1String("SERIAL")) &&
           (name.endsWith(QLatin1String("_BAUD")) || name.endsWith(QLatin1String("_PROTOCOL")));
}

} // namespace

MavlinkParameterProtocol::MavlinkParameterProtocol(TelemetryData &data, QObject *parent)
    : QObject(parent), m_data(data) {}

MavlinkParameterProtocol::~MavlinkParameterProtocol() {
    m_parameterTimer.cancel();
    m_quietTimer.cancel();
    for (const auto &write : m_pendingWrites) {
        write->timer.cancel();
        write->promise.setException(AdapterError(QStringLiteral("参数写入未确认: ") + write->name));
        write->promise.finish();
    }
}

QString MavlinkParameterProtocol::decodeParamId(const std::array<char, 16> &id) {
    return QString::fromLatin1(id.data(), qsizetype(id.size())).trimmed().remove(QChar(u'\0'));
}

bool MavlinkParameterProtocol::sameParameterValue(double written, double received) {
    // The value travels as a 32-bit float: compare in float precision, with a few units of
    // rounding to spare for a vehicle that stores it in another width.
    const double expected = double(float(written));
    const double scale = std::max({1e-30, std::abs(expected), std::abs(received)});
    return std::abs(expected - received) <= scale * 4e-7;
}

// ---- Full download

QFuture<void> MavlinkParameterProtocol::requestParameters() {
    try {
        m_parameterTypes.clear();
        m_data.updateParameterListComplete(false);
        m_isLoadingParameters = true;

        m_parameterTimer.cancel();
        m_parameterTimer =
            sv::Scheduler::current().singleShot(kDownloadTimeoutMs, this, [this] { onDownloadTimeout(); });

        m_tracking = true;
        m_announcedCount = 0;
        m_arrived.clear();
        m_fillAttempts.clear();
        m_arrivedCount = 0;
        m_batch.clear();
        m_batchOpen = 0;
        m_deadBatches = 0;
        m_listAttempts = 1;
        MavlinkCommandUtil::requestParameterList();
        restartQuietTimer();
        return QtFuture::makeReadyFuture();
    } catch (const std::exception &e) {
        m_isLoadingParameters = false;
        m_data.updateParameterListComplete(false);
        m_tracking = false;
        m_quietTimer.cancel();
        LogUtil::d(QStringLiteral("请求参数列表失败: ") + errorText(e));
        return QtFuture::makeExceptionalFuture(AdapterError(errorText(e)));
    }
}

void MavlinkParameterProtocol::onDownloadTimeout() {
    if (!m_isLoadingParameters)
        return;
    LogUtil::d(QStringLiteral("参数加载超时，强制完成加载"));
    m_isLoadingParameters = false;
    if (m_data.parameterCount() > 0)
        m_data.updateParameterListComplete(true);
    m_parameterTimer.cancel();
}

void MavlinkParameterProtocol::handleParamValue(const mavlink::ParamValue &message) {
    QString name;
    try {
        name = decodeParamId(message.param_id);
        const QString description = ParameterMetadata::description(name);
        const Parameter parameter(name, double(message.param_value), description, 0, 0, message.param_type);
        m_parameterTypes.insert(name, message.param_type);
        m_data.updateParameter(parameter);
        updateCompletion(message);
    } catch (const std::exception &e) {
        LogUtil::d(QStringLiteral("Error handling parameter value: ") + errorText(e));
    }
    // Index bookkeeping and write confirmation do not depend on the completion rule above.
    if (!name.isEmpty()) {
        trackIndex(name, message.param_index, message.param_count);
        noteWriteAnswer(name, double(message.param_value));
    }
}

void MavlinkParameterProtocol::updateCompletion(const mavlink::ParamValue &message) {
    const int loaded = m_data.parameterCount();
    if (m_data.parameterListComplete())
        return;
    const int count = message.param_count;
    if (count == 0)
        throw std::domain_error("param_count is 0: progress is not a number");
    m_data.updateParamProgress(int(std::lround(double(loaded) / double(count) * 100.0)));
    if (loaded + kCompletionSlack >= count) {
        LogUtil::d(QStringLiteral("参数加载完成，总参数=") + QString::number(count) + QStringLiteral(",已加载=") +
                   QString::number(loaded));
        m_isLoadingParameters = false;
        m_parameterTimer.cancel();
        m_data.updateParameterListComplete(true);
    }
}

// ---- Filling the holes of a download

void MavlinkParameterProtocol::trackIndex(const QString &name, int index, int count) {
    if (index >= 0 && index < count) {
        m_indexNames.insert(index, name);
        m_nameIndexes.insert(name, index);
    }
    if (!m_tracking || count <= 0)
        return;
    if (count != m_announcedCount) {
        // First value of this download, or the vehicle's list changed size: start counting anew.
        m_announcedCount = count;
        m_arrived.assign(size_t(count), 0);
        m_fillAttempts.assign(size_t(count), 0);
        m_arrivedCount = 0;
        m_batch.clear();
        m_batchOpen = 0;
    }
    if (index < 0 || index >= count)
        index = m_nameIndexes.value(name, -1); // answers to writes and reads by name carry no index
    if (index >= 0 && index < count && !m_arrived[size_t(index)]) {
        m_arrived[size_t(index)] = 1;
        ++m_arrivedCount;
        if (std::find(m_batch.begin(), m_batch.end(), index) != m_batch.end()) {
            --m_batchOpen;
            m_deadBatches = 0;
        }
    }
    if (m_arrivedCount == m_announcedCount) {
        finishTracking();
        return;
    }
    if (!m_batch.empty() && m_batchOpen == 0)
        sendNextFillBatch(); // the whole batch came back: no need to wait for quiet
    else
        restartQuietTimer();
}

void MavlinkParameterProtocol::restartQuietTimer() {
    // One timer for the whole stream: it notes the last activity and, when it fires early,
    // waits for the rest of the quiet period.
    m_lastActivityMs = sv::Scheduler::current().nowMs();
    if (!m_quietTimer.isActive())
        m_quietTimer = sv::Scheduler::current().singleShot(kQuietMs, this, [this] { onQuiet(); });
}

void MavlinkParameterProtocol::onQuiet() {
    if (!m_tracking)
        return;
    const int64_t quietFor = sv::Scheduler::current().nowMs() - m_lastActivityMs;
    if (quietFor < kQuietMs) {
        m_quietTimer = sv::Scheduler::current().singleShot(kQuietMs - quietFor, this, [this] { onQuiet(); });
        return;
    }
    if (m_announcedCount == 0) {
        // Not a single value since the request: the request itself may have been lost.
        if (m_listAttempts >= kListAttempts) {
            m_tracking = false;
            return;
        }
        ++m_listAttempts;
        LogUtil::d(QStringLiteral("参数列表无应答，重新请求"));
        MavlinkCommandUtil::requestParameterList();
        restartQuietTimer();
        return;
    }
    // A batch of which not a single request was answered means the link is gone rather than
    // lossy: after kFillAttempts such batches in a row the rest is not asked for.
    if (!m_batch.empty() && m_batchOpen == int(m_batch.size()))
        ++m_deadBatches;
    if (m_deadBatches >= kFillAttempts) {
        finishTracking();
        return;
    }
    sendNextFillBatch();
}

std::vector<int> MavlinkParameterProtocol::missingIndexes() const {
    std::vector<int> missing;
    if (!m_tracking)
        return missing;
    for (int i = 0; i < m_announcedCount; ++i)
        if (!m_arrived[size_t(i)])
            missing.push_back(i);
    return missing;
}

void MavlinkParameterProtocol::sendNextFillBatch() {
    m_batch.clear();
    for (int i = 0; i < m_announcedCount && int(m_batch.size()) < kFillBatchSize; ++i)
        if (!m_arrived[size_t(i)] && m_fillAttempts[size_t(i)] < kFillAttempts)
            m_batch.push_back(i);
    m_batchOpen = int(m_batch.size());
    if (m_batch.empty()) {
        finishTracking();
        return;
    }
    for (int index : m_batch) {
        ++m_fillAttempts[size_t(index)];
        requestParameterByIndex(index);
    }
    restartQuietTimer();
}

void MavlinkParameterProtocol::finishTracking() {
    m_quietTimer.cancel();
    m_batch.clear();
    m_batchOpen = 0;
    const std::vector<int> missing = missingIndexes();
    m_tracking = false;
    if (missing.empty())
        return;
    QStringList names;
    for (int index : missing) {
        const auto it = m_indexNames.constFind(index);
        names.append(it != m_indexNames.cend() ? it.value() : QStringLiteral("#") + QString::number(index));
    }
    LogUtil::w(QStringLiteral("参数下载不完整，缺少 ") + QString::number(missing.size()) + QStringLiteral(" 个参数: ") +
               names.join(QStringLiteral(", ")));
}

void MavlinkParameterProtocol::requestParameterByIndex(int index) {
    try {
        mavlink::ParamRequestRead m;
        m.param_index = static_cast<int16_t>(index);
        m.target_system = static_cast<uint8_t>(MavlinkCommandUtil::targetSystemId());
        m.target_component = MavlinkCommandUtil::kTargetComponent;
        MavlinkCommandUtil::send(m);
    } catch (const std::exception &e) {
        LogUtil::d(QStringLiteral("发送参数请求失败: ") + errorText(e));
    }
}

void MavlinkParameterProtocol::dispose() {
    m_parameterTimer.cancel();
    m_quietTimer.cancel();
    m_tracking = false;
}

// ---- Single reads and writes

QFuture<void> MavlinkParameterProtocol::requestParameter(const QString &name) {
    MavlinkCommandUtil::requestParameter(name); // logs its own failures
    return afterDelay(kReadPauseMs, this);
}

QFuture<void> MavlinkParameterProtocol::setParameter(const QString &name, double value) {
    const int type = m_parameterTypes.value(name, kDefaultParamType);
    LogUtil::d(QStringLiteral("name=") + name);
    LogUtil::d(QStringLiteral("paramType=") + QString::number(type));

    auto write = std::make_shared<PendingWrite>();
    write->name = name;
    write->value = value;
    write->promise.start();
    QFuture<void> future = write->promise.future();
    m_pendingWrites.push_back(write);

    MavlinkCommandUtil::setParameter(name, type, value);
    write->timer = sv::Scheduler::current().singleShot(kWriteWaitMs, this, [this, write] {
        MavlinkCommandUtil::requestParameter(write->name); // the read-back
        if (write->answer && sameParameterValue(write->value, *write->answer)) {
            finishWrite(write);
            return;
        }
        // No answer yet, or one that differs (it may have been on its way before the write
        // arrived): the answer to the read-back decides, the earlier one only when none comes.
        write->readBackSent = true;
        write->timer = sv::Scheduler::current().singleShot(kReadBackWaitMs, this, [this, write] { finishWrite(write); });
    });
    return future;
}

void MavlinkParameterProtocol::noteWriteAnswer(const QString &name, double value) {
    // Copy: finishing a write changes the list.
    const auto writes = m_pendingWrites;
    for (const auto &write : writes) {
        if (write->name != name)
            continue;
        write->answer = value;
        if (write->readBackSent)
            finishWrite(write); // the answer to the read-back
    }
}

void MavlinkParameterProtocol::finishWrite(const std::shared_ptr<PendingWrite> &write) {
    const auto it = std::find(m_pendingWrites.begin(), m_pendingWrites.end(), write);
    if (it == m_pendingWrites.end())
        return;
    m_pendingWrites.erase(it);
    write->timer.cancel();

    QString failure;
    if (!write->answer) {
        failure = QStringLiteral("参数写入未确认: ") + write->name;
    } else if (!sameParameterValue(write->value, *write->answer)) {
        failure = QStringLiteral("参数写入值不符: ") + write->name + QStringLiteral(" 写入=") +
                  QString::number(write->value) + QStringLiteral(" 飞控=") + QString::number(*write->answer);
    }
    if (failure.isEmpty()) {
        write->promise.finish();
        return;
    }
    LogUtil::w(failure);
    write->promise.setException(AdapterError(failure));
    write->promise.finish();
}

// ---- Requests seen on the link

void MavlinkParameterProtocol::handleParamRequestRead(const mavlink::ParamRequestRead &message) {
    const QString name = decodeParamId(message.param_id);
    if (!isSerialPortSetting(name))
        return;
    sv::Scheduler::current().singleShot(kSerialReRequestDelayMs, this,
                                        [name] { MavlinkCommandUtil::requestParameter(name); });
}
