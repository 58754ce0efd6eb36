#include "mavlink_parameter_protocol.h"

#include "data/parameter_metadata.h"
#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/mavlink_command_sender.h"
#include "services/telemetry/protocol/protocol_adapter.h"
#include "utils/log_util.h"

#include "mavlink/messages.h"

#include <QPromise>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct MavlinkParameterProtocol::PendingWrite {
    QString name;
    double value = 0;
    std::optional<double> answer; // value of the last PARAM_VALUE for the name since the write
    bool readBackSent = false;
    sv::TimerHandle timer;
    QPromise<void> promise;
    // Earlier writes of the same name still waiting when this one went: the vehicle's answers
    // now tell of this value, so they end as this one ends.
    std::vector<std::shared_ptr<PendingWrite>> superseded;

    // Ends the write and the ones it replaced: success without `error`.
    void settle(const std::exception_ptr &error) {
        timer.cancel();
        if (error)
            promise.setException(error);
        promise.finish();
        for (const auto &older : superseded)
            older->settle(error);
        superseded.clear();
    }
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

MavlinkParameterProtocol::MavlinkParameterProtocol(TelemetryWriter &writer, const MavlinkCommandSender &commands,
                                                   QObject *parent)
    : QObject(parent), m_writer(writer), m_commands(commands) {}

MavlinkParameterProtocol::~MavlinkParameterProtocol() {
    m_parameterTimer.cancel();
    m_fillTimer.cancel();
    for (const auto &write : m_pendingWrites)
        write->settle(std::make_exception_ptr(UnconfirmedWrite(QStringLiteral("参数写入未确认: ") + write->name)));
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
        m_writer.setParameterListComplete(false);
        m_isLoadingParameters = true;

        m_parameterTimer.cancel();
        m_parameterTimer =
            sv::Scheduler::current().singleShot(kDownloadTimeoutMs, this, [this] { onDownloadTimeout(); });

        m_tracking = true;
        m_announcedCount = 0;
        m_arrived.clear();
        m_arrivedCount = 0;
        m_inFlight.clear();
        m_listStreams = 0;
        m_lastValueMs = sv::Scheduler::current().nowMs();
        startListStream();
        m_fillTimer.cancel();
        m_fillTimer = sv::Scheduler::current().periodic(kFillTickMs, this, [this] { onFillTick(); });
        return QtFuture::makeReadyFuture();
    } catch (const std::exception &e) {
        m_isLoadingParameters = false;
        m_writer.setParameterListComplete(false);
        m_tracking = false;
        m_fillTimer.cancel();
        LogUtil::d(QStringLiteral("请求参数列表失败: ") + errorText(e));
        return QtFuture::makeExceptionalFuture(AdapterError(errorText(e)));
    }
}

void MavlinkParameterProtocol::onDownloadTimeout() {
    if (!m_isLoadingParameters)
        return;
    LogUtil::d(QStringLiteral("参数加载超时，强制完成加载"));
    m_isLoadingParameters = false;
    if (m_writer.data().parameterCount() > 0)
        m_writer.setParameterListComplete(true);
    m_parameterTimer.cancel();
}

void MavlinkParameterProtocol::handleParamValue(const mavlink::ParamValue &message) {
    QString name;
    try {
        name = decodeParamId(message.param_id);
        const QString description = ParameterMetadata::description(name);
        const Parameter parameter(name, double(message.param_value), description, 0, 0, message.param_type);
        m_parameterTypes.insert(name, message.param_type);
        m_writer.updateParameter(parameter);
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
    // Progress counts every distinct parameter the record holds, however it came: in the
    // download, in answers to single reads, or before the download was tracked at all.
    const int loaded = m_writer.data().parameterCount();
    const int count = message.param_count;
    if (count == 0)
        throw std::domain_error("param_count is 0: progress is not a number");
    m_writer.setParamProgress(int(std::lround(std::min(1.0, double(loaded) / double(count)) * 100.0)));
    if (m_writer.data().parameterListComplete())
        return;
    if (loaded + kCompletionSlack >= count) {
        LogUtil::d(QStringLiteral("参数加载完成，总参数=") + QString::number(count) + QStringLiteral(",已加载=") +
                   QString::number(loaded));
        m_isLoadingParameters = false;
        m_parameterTimer.cancel();
        m_writer.setParameterListComplete(true);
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
    const int64_t now = sv::Scheduler::current().nowMs();
    m_lastValueMs = now;
    if (count != m_announcedCount) {
        // First value of this download, or the vehicle's list changed size: start counting anew.
        m_announcedCount = count;
        m_arrived.assign(size_t(count), 0);
        m_arrivedCount = 0;
        m_inFlight.clear();
        m_cursor = 0;
    }
    if (index < 0 || index >= count)
        index = m_nameIndexes.value(name, -1); // answers to writes and reads by name carry no index
    if (index < 0 || index >= count)
        return;
    const auto asked =
        std::find_if(m_inFlight.begin(), m_inFlight.end(), [index](const InFlight &f) { return f.index == index; });
    const bool answer = asked != m_inFlight.end();
    if (answer) {
        if (asked->stream == m_listStreams) {
            const double sample = double(now - asked->sentMs);
            m_roundTripMs = m_roundTripMs == 0 ? sample : 0.875 * m_roundTripMs + 0.125 * sample;
            // The vehicle answers its requests in order: the ones sent before this answer and
            // still unanswered were lost (or their answers were).
            m_inFlight.erase(m_inFlight.begin(), asked);
            m_inFlight.erase(m_inFlight.begin());
        } else {
            // Asked for before the current stream began, which may have brought it: not an
            // answer to tell anything by.
            m_inFlight.erase(asked);
        }
    } else {
        // A value of the list's stream.
        if (m_streamFirstMs == 0) {
            m_streamFirstMs = now;
            m_listDelayMs = now - m_listSentMs;
        }
        m_streamLastMs = now;
        ++m_streamValues;
        m_streamFrontier = std::max(m_streamFrontier, index);
    }
    if (!m_arrived[size_t(index)]) {
        m_arrived[size_t(index)] = 1;
        ++m_arrivedCount;
    }
    if (m_arrivedCount == m_announcedCount) {
        finishTracking();
        return;
    }
    if (!answer && !m_streamEnded && index == count - 1)
        endListStream();
    fillWindow(); // an answer makes room for the next request at once
}

void MavlinkParameterProtocol::startListStream() {
    ++m_listStreams;
    m_listAttempts = 1;
    m_listSentMs = sv::Scheduler::current().nowMs();
    m_streamFirstMs = 0;
    m_streamLastMs = 0;
    m_streamValues = 0;
    m_streamFrontier = -1;
    m_streamEnded = false;
    m_cursor = 0;
    m_commands.requestParameterList();
}

void MavlinkParameterProtocol::endListStream() {
    m_streamEnded = true;
    if (const double rate = streamRate(); rate > 0)
        m_streamRate = rate;
    // Stream the whole list again when fetching the missing ones one by one would take longer.
    const int missing = m_announcedCount - m_arrivedCount;
    if (m_listStreams < kListPasses && m_streamRate > 0 &&
        double(missing) / kReadsPerSecond > double(m_announcedCount) / m_streamRate) {
        LogUtil::d(QStringLiteral("参数缺少 ") + QString::number(missing) + QStringLiteral(" 个，重新请求参数列表"));
        startListStream();
    }
}

double MavlinkParameterProtocol::streamRate() const {
    const double seconds = double(m_streamLastMs - m_streamFirstMs) / 1000.0;
    return m_streamValues >= kRateSampleValues && seconds > 0 ? double(m_streamValues - 1) / seconds : 0;
}

int64_t MavlinkParameterProtocol::answerWaitMs() const {
    const int64_t wait = int64_t(std::lround(m_roundTripMs * kAnswerWaitRoundTrips));
    return std::clamp(wait, kMinAnswerWaitMs, kMaxAnswerWaitMs);
}

void MavlinkParameterProtocol::onFillTick() {
    if (!m_tracking) {
        m_fillTimer.cancel();
        return;
    }
    const int64_t now = sv::Scheduler::current().nowMs();
    if (!m_streamEnded && m_streamFirstMs == 0) {
        // Not a single value of the stream since the request: the request itself may have been
        // lost. A first request waits kListQuietMs; a later one a few times what the last stream
        // took to start.
        const int64_t quiet = m_listStreams == 1 || m_listDelayMs <= 0
                                  ? kListQuietMs
                                  : std::clamp(3 * m_listDelayMs, kStreamTailQuietMs, kListQuietMs);
        if (now - m_listSentMs >= quiet) {
            if (m_listAttempts < kListAttempts) {
                ++m_listAttempts;
                m_listSentMs = now;
                LogUtil::d(QStringLiteral("参数列表无应答，重新请求"));
                m_commands.requestParameterList();
            } else if (m_announcedCount == 0) {
                m_tracking = false; // nothing ever came: the 60 s limit decides
                m_fillTimer.cancel();
                return;
            } else {
                endListStream(); // streamed nothing: ask once more, or fetch the rest one by one
            }
        }
    }
    if (m_announcedCount == 0)
        return;
    if (!m_streamEnded && m_streamFirstMs > 0) {
        const int64_t quiet = now - m_streamLastMs;
        const double rate = streamRate();
        const double owedMs = rate > 0 ? double(m_announcedCount - 1 - m_streamFrontier) * 1000.0 / rate : 0;
        if (quiet >= kStreamQuietMs || (rate > 0 && double(quiet) >= owedMs + double(kStreamTailQuietMs)))
            endListStream();
    }
    // The vehicle has stopped answering anything: the link is gone rather than lossy.
    if (now - m_lastValueMs >= kSilentWaits * answerWaitMs() + kStreamQuietMs) {
        finishTracking();
        return;
    }
    // Requests whose answer is overdue were lost (or their answer was): their indexes go back
    // among the missing ones and are asked for again in their turn.
    const int64_t wait = answerWaitMs();
    std::erase_if(m_inFlight, [&](const InFlight &f) { return now - f.sentMs >= wait; });
    fillWindow();
}

void MavlinkParameterProtocol::fillWindow() {
    // Holes behind the current stream's progress may be asked for while it streams; the rest
    // only once the last stream has ended.
    const int frontier = m_streamEnded ? m_announcedCount : m_streamFrontier;
    if (frontier <= 0)
        return;
    int looked = 0;
    while (int(m_inFlight.size()) < kFillWindow && looked < frontier) {
        if (m_cursor >= frontier)
            m_cursor = 0;
        const int index = m_cursor++;
        ++looked;
        if (m_arrived[size_t(index)])
            continue;
        if (std::any_of(m_inFlight.begin(), m_inFlight.end(), [index](const InFlight &f) { return f.index == index; }))
            continue;
        m_inFlight.push_back({index, sv::Scheduler::current().nowMs(), m_listStreams});
        requestParameterByIndex(index);
    }
    if (!m_streamEnded || m_listStreams < 2 || int(m_inFlight.size()) >= kFillWindow)
        return;
    // A link that lost enough for the list to be streamed again loses requests too. Every missing
    // index is asked for and no stream will bring any: the room left goes to more copies of the
    // same requests, so that a lost one costs no wait.
    const std::vector<int> missing = missingIndexes();
    for (int copies = 2; copies <= kMaxCopies; ++copies) {
        for (int index : missing) {
            if (int(m_inFlight.size()) >= kFillWindow)
                return;
            if (std::count_if(m_inFlight.begin(), m_inFlight.end(),
                              [index](const InFlight &f) { return f.index == index; }) >= copies)
                continue;
            m_inFlight.push_back({index, sv::Scheduler::current().nowMs(), m_listStreams});
            requestParameterByIndex(index);
        }
    }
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

void MavlinkParameterProtocol::finishTracking() {
    m_fillTimer.cancel();
    m_inFlight.clear();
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
        m_commands.address(m);
        m_commands.send(m);
    } catch (const std::exception &e) {
        LogUtil::d(QStringLiteral("发送参数请求失败: ") + errorText(e));
    }
}

void MavlinkParameterProtocol::dispose() {
    m_parameterTimer.cancel();
    m_fillTimer.cancel();
    m_tracking = false;
}

// ---- Single reads and writes

QFuture<void> MavlinkParameterProtocol::requestParameter(const QString &name) {
    m_commands.requestParameter(name); // logs its own failures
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
    // A write of a name still waiting for its confirmation is replaced by this one: its answer
    // would carry this value, which is no refusal of the earlier one.
    for (auto it = m_pendingWrites.begin(); it != m_pendingWrites.end();) {
        if ((*it)->name != name) {
            ++it;
            continue;
        }
        (*it)->timer.cancel();
        write->superseded.push_back(*it);
        it = m_pendingWrites.erase(it);
    }
    m_pendingWrites.push_back(write);

    m_commands.setParameter(name, type, value);
    write->timer = sv::Scheduler::current().singleShot(kWriteWaitMs, this, [this, write] {
        m_commands.requestParameter(write->name); // the read-back
        if (write->answer && sameParameterValue(write->value, *write->answer)) {
            finishWrite(write);
            return;
        }
        // No answer yet, or one that differs (it may have been on its way before the write
        // arrived): the answer to the read-back decides, the earlier one only when none comes.
        write->readBackSent = true;
        write->timer =
            sv::Scheduler::current().singleShot(kReadBackWaitMs, this, [this, write] { finishWrite(write); });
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

    QString failure;
    if (!write->answer) {
        failure = QStringLiteral("参数写入未确认: ") + write->name;
    } else if (!sameParameterValue(write->value, *write->answer)) {
        failure = QStringLiteral("参数写入值不符: ") + write->name + QStringLiteral(" 写入=") +
                  QString::number(write->value) + QStringLiteral(" 飞控=") + QString::number(*write->answer);
    }
    if (failure.isEmpty()) {
        write->settle(nullptr);
        return;
    }
    LogUtil::w(failure);
    if (!write->answer)
        write->settle(std::make_exception_ptr(UnconfirmedWrite(failure)));
    else
        write->settle(std::make_exception_ptr(AdapterError(failure)));
}

// ---- Requests seen on the link

void MavlinkParameterProtocol::handleParamRequestRead(const mavlink::ParamRequestRead &message) {
    const QString name = decodeParamId(message.param_id);
    if (!isSerialPortSetting(name))
        return;
    sv::Scheduler::current().singleShot(kSerialReRequestDelayMs, this,
                                        [this, name] { m_commands.requestParameter(name); });
}
