/*
 * Runs mission download and upload as two separate state machines, advanced by incoming messages
 * and timers; nothing here blocks while waiting for a reply. A transfer step sends one frame
 * through m_commands and arms that transfer's SilenceRetry, and the vehicle's answer stops or
 * restarts it. A download gathers in m_downloadItems and reaches m_missionItems and m_writer only
 * in completeDownload. An upload sends from m_uploadItems, a copy taken at its start, and reports
 * through the promise in m_uploadCompleter. Both leave their running flag false when they end,
 * which makes the handlers ignore messages that arrive afterwards.
 */
#include "mavlink_mission_protocol.h"

#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/mavlink_command_sender.h"
#include "services/telemetry/protocol/protocol_adapter.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"

#include "mavlink/messages.h"

#include <QPromise>

#include <exception>

namespace {

// x and y are printed with 10 significant digits because the default of 6 would show 149.165237 as
// 149.165 and hide about 20 m of position.
QString missionItemText(const mavlink::MissionItem &m) {
    return QStringLiteral("MISSION_ITEM{seq: %1, frame: %2, command: %3, current: %4, autocontinue: %5, "
                          "param1: %6, param2: %7, param3: %8, param4: %9, x: %10, y: %11, z: %12, "
                          "mission_type: %13}")
        .arg(m.seq)
        .arg(m.frame)
        .arg(m.command)
        .arg(m.current)
        .arg(m.autocontinue)
        .arg(m.param1)
        .arg(m.param2)
        .arg(m.param3)
        .arg(m.param4)
        .arg(double(m.x), 0, 'g', 10)
        .arg(double(m.y), 0, 'g', 10)
        .arg(m.z)
        .arg(m.mission_type);
}

// Serves both item messages, which share these field names but encode x and y differently; the
// caller therefore passes the coordinates already converted to degrees.
template <typename M>
Waypoint waypointFrom(const M &m, double latitude, double longitude, int currentSeq) {
    Waypoint w;
    w.seq = m.seq;
    // Set one by one: the two-value constructor turns a latitude of 91 into NaN, NaN, and the item
    // must keep what the vehicle sent so the user is told what is wrong with it.
    w.position.setLatitude(latitude);
    w.position.setLongitude(longitude);
    w.altitude = m.z;
    w.command = m.command;
    w.param1 = m.param1;
    w.param2 = m.param2;
    w.param3 = m.param3;
    w.param4 = m.param4;
    // Judged by the last MISSION_CURRENT, not by the item's own current field. Before the first
    // such message currentSeq is -1 and no item is marked.
    w.current = m.seq == currentSeq;
    w.autocontinue = m.autocontinue == 1;
    w.frame = m.frame; // kept so the altitude goes back up under the same reference
    return w;
}

// The vehicle's MISSION_ACK result (MAV_MISSION_RESULT) in words, with its name.
QString missionResultText(int type) {
    struct Result {
        const char *name;
        const char *key;
    };
    // Indexed directly by the MAV_MISSION_RESULT number, so the order must follow the standard's
    // numbering without gaps: type 0 is the first row, type 13 is MAV_MISSION_INVALID_SEQUENCE and
    // type 15 the last row.
    static constexpr Result kResults[] = {
        {"MAV_MISSION_ACCEPTED", "mission.result.accepted"},
        {"MAV_MISSION_ERROR", "mission.result.error"},
        {"MAV_MISSION_UNSUPPORTED_FRAME", "mission.result.unsupported_frame"},
        {"MAV_MISSION_UNSUPPORTED", "mission.result.unsupported"},
        {"MAV_MISSION_NO_SPACE", "mission.result.no_space"},
        {"MAV_MISSION_INVALID", "mission.result.invalid"},
        {"MAV_MISSION_INVALID_PARAM1", "mission.result.invalid_param1"},
        {"MAV_MISSION_INVALID_PARAM2", "mission.result.invalid_param2"},
        {"MAV_MISSION_INVALID_PARAM3", "mission.result.invalid_param3"},
        {"MAV_MISSION_INVALID_PARAM4", "mission.result.invalid_param4"},
        {"MAV_MISSION_INVALID_PARAM5_X", "mission.result.invalid_param5"},
        {"MAV_MISSION_INVALID_PARAM6_Y", "mission.result.invalid_param6"},
        {"MAV_MISSION_INVALID_PARAM7", "mission.result.invalid_param7"},
        {"MAV_MISSION_INVALID_SEQUENCE", "mission.result.invalid_sequence"},
        {"MAV_MISSION_DENIED", "mission.result.denied"},
        {"MAV_MISSION_OPERATION_CANCELLED", "mission.result.operation_cancelled"},
    };
    QString reason;
    QString name;
    // A number outside the table, such as 16, gets the general "unknown" text and appears as the
    // bare number in place of a name.
    if (type >= 0 && type < int(std::size(kResults))) {
        reason = AppTranslations::tr(QLatin1String(kResults[type].key));
        name = QLatin1String(kResults[type].name);
    } else {
        reason = AppTranslations::tr(QStringLiteral("mission.result.unknown"));
        name = QString::number(type);
    }
    return AppTranslations::trParams(QStringLiteral("mission.upload.refused"),
                                     {{QStringLiteral("reason"), reason}, {QStringLiteral("name"), name}});
}

// Why an item cannot go up, naming its number and field.
QString itemFaultText(int number, const Waypoint &w, const Waypoint::Fault &fault) {
    // For a command without a position the two values are plain parameters, so calling them
    // latitude or longitude would mislead the user; they are named by their message field instead.
    QString field;
    if (w.carriesPosition())
        field = AppTranslations::tr(fault.longitude ? QStringLiteral("waypoints.longitude")
                                                    : QStringLiteral("waypoints.latitude"));
    else
        field = fault.longitude ? QStringLiteral("y (param6)") : QStringLiteral("x (param5)");
    return AppTranslations::trParams(QStringLiteral("mission.upload.bad_item"),
                                     {{QStringLiteral("number"), QString::number(number)},
                                      {QStringLiteral("field"), field},
                                      {QStringLiteral("value"), QString::number(fault.value, 'g', 10)}});
}

} // namespace

// Begins a fresh series: the callbacks of an earlier series are replaced and its count forgotten,
// which is why the limit applies to resends in a row. The first frame is not sent here; callers
// send it themselves before calling.
void MavlinkMissionProtocol::SilenceRetry::start(QObject *context, std::function<void()> resend,
                                                 std::function<void()> giveUp) {
    m_context = context;
    m_resend = std::move(resend);
    m_giveUp = std::move(giveUp);
    m_retries = 0;
    arm();
}

// An empty m_resend is the mark of a stopped retry, tested by the timer callback both before and
// after it sends.
void MavlinkMissionProtocol::SilenceRetry::stop() {
    m_timer.cancel();
    m_resend = nullptr;
    m_giveUp = nullptr;
}

// One shot at a time, armed anew after each resend. With 1.5 s and 5 retries, a frame sent at 0 s
// goes out again at 1.5, 3, 4.5, 6 and 7.5 s, and giveUp runs at 9 s.
void MavlinkMissionProtocol::SilenceRetry::arm() {
    m_timer.cancel();
    m_timer = sv::Scheduler::current().singleShot(kRetryAfterMs, m_context, [this] {
        if (!m_resend)
            return;
        if (m_retries >= kMaxRetries) {
            // Moved out first because stop() clears the member. Calling it after stop() also lets
            // the callback start a new series without having it wiped here.
            const std::function<void()> giveUp = std::move(m_giveUp);
            stop();
            if (giveUp)
                giveUp();
            return;
        }
        ++m_retries;
        const std::function<void()> resend = m_resend; // it may stop this retry while it runs
        try {
            resend();
        } catch (const std::exception &e) {
            // Sending again cannot help when the frame cannot be sent at all: give up now.
            LogUtil::w(QStringLiteral("重发失败: ") + QString::fromUtf8(e.what()));
            const std::function<void()> giveUp = std::move(m_giveUp);
            stop();
            if (giveUp)
                giveUp();
            return;
        }
        // The resend may have ended the transfer, as the one from sendForUpload does through
        // failUpload; arming again would then leave a timer with nothing to send.
        if (m_resend)
            arm();
    });
}

// The writer and the sender are held by reference and must outlive this object. The promise made
// here is never handed out; uploadMission replaces it for each upload.
MavlinkMissionProtocol::MavlinkMissionProtocol(TelemetryWriter &writer, const MavlinkCommandSender &commands,
                                               QObject *parent)
    : QObject(parent), m_writer(writer), m_commands(commands), m_uploadCompleter(std::make_shared<QPromise<bool>>()) {}

// dispose() leaves the upload limit running, so it is cancelled separately. A running upload is
// then finished with false, so whoever holds its future gets an answer.
MavlinkMissionProtocol::~MavlinkMissionProtocol() {
    dispose();
    m_uploadTimeout.cancel();
    if (m_isUploadingMission)
        finishUpload(false);
}

// Cancels pending resends only. The running flags stay set, so an answer that still arrives
// carries its transfer on.
void MavlinkMissionProtocol::dispose() {
    m_listRetry.stop();
    m_downloadRetry.stop();
    m_uploadRetry.stop();
}

void MavlinkMissionProtocol::setMissionItems(std::vector<Waypoint> items) {
    m_missionItems = std::move(items);
    m_missionCount = int(m_missionItems.size());
}

// ---- Download

void MavlinkMissionProtocol::requestMissionList() {
    // Sent before the retry is armed: if this throws, no timer is left repeating a request the
    // caller already knows has failed.
    m_commands.requestMissionList(); // failures go to the caller
    m_listRetry.start(
        this, [this] { m_commands.requestMissionList(); },
        [] { LogUtil::w(QStringLiteral("航点列表请求无应答，已放弃")); });
}

// A new count restarts the download even in the middle of another one: the partial list is dropped
// and item 0 is asked for again. m_missionItems stays as it is until the new list is whole.
void MavlinkMissionProtocol::handleMissionCount(const mavlink::MissionCount &message) {
    m_listRetry.stop();
    m_downloadRetry.stop();
    m_downloadCount = message.count;
    m_downloadItems.clear();
    m_isDownloadingMission = true;
    m_expectedSeq = -1;
    LogUtil::d(QStringLiteral("missioncount=") + QString::number(message.count));
    if (message.count == 0) {
        // The vehicle has no mission: the download is complete, with nothing in it.
        LogUtil::i(QStringLiteral("飞控上没有航点任务"));
        completeDownload();
        return;
    }
    try {
        // The first request uses mission type 0, the flight plan; each later request repeats the
        // type carried by the item just received.
        requestItem(0, 0);
    } catch (const std::exception &e) {
        failDownload(e);
    }
}

// m_missionItems and m_writer are left alone, so the mission known before the download remains in
// place.
void MavlinkMissionProtocol::failDownload(const std::exception &e) {
    LogUtil::w(QStringLiteral("航点下载失败: ") + QString::fromUtf8(e.what()));
    m_downloadRetry.stop();
    m_isDownloadingMission = false;
    m_expectedSeq = -1;
    m_downloadItems.clear();
}

void MavlinkMissionProtocol::completeDownload() {
    m_isDownloadingMission = false;
    m_expectedSeq = -1;
    // The download's own list becomes the mission only now, whole.
    m_missionItems = std::move(m_downloadItems);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    m_downloadItems.clear();
    m_missionCount = m_downloadCount;
    // Items with a position that is not a valid one are kept as they came (marked by their
    // place); the log names them, the planner tells the user.
    QStringList bad;
    for (const Waypoint &w : m_missionItems)
        if (w.hasBadPosition())
            bad << QStringLiteral("%1 (%2, %3)")
                       .arg(w.seq)
                       .arg(w.position.latitude(), 0, 'g', 10)
                       .arg(w.position.longitude(), 0, 'g', 10);
    if (!bad.isEmpty())
        LogUtil::w(QStringLiteral("航点位置无效: ") + bad.join(QStringLiteral(", ")));
    m_writer.updateWaypoints(m_missionItems, m_missionCount);
    m_commands.sendMissionAck(); // logs its own failures
}

// Records the expected number before sending, so that receiveItem can match the answer. If the
// send throws, the retry has not been started for this item and the caller ends the download
// through failDownload.
void MavlinkMissionProtocol::requestItem(int seq, int missionType) {
    m_expectedSeq = seq;
    m_commands.requestMissionItem(seq, missionType);
    m_downloadRetry.start(
        this, [this, seq, missionType] { m_commands.requestMissionItem(seq, missionType); },
        [this, seq] {
            LogUtil::w(QStringLiteral("航点下载中断: 航点 ") + QString::number(seq) + QStringLiteral(" 重试 ") +
                       QString::number(kMaxRetries) + QStringLiteral(" 次仍无应答，保留原有航线"));
            // With the flag down, an item that turns up after this is dropped. The partial list is
            // left over and cleared by the next MISSION_COUNT.
            m_isDownloadingMission = false;
            m_expectedSeq = -1;
        });
}

void MavlinkMissionProtocol::handleMissionItemInt(const mavlink::MissionItemInt &message) {
    if (!m_isDownloadingMission)
        return;
    // Scaled integers become degrees here: 1491652370 / 1e7 gives 149.165237.
    receiveItem(waypointFrom(message, message.x / 1e7, message.y / 1e7, m_currentMissionSeq), message.mission_type);
}

void MavlinkMissionProtocol::handleMissionItem(const mavlink::MissionItem &message) {
    // Logged ahead of the flag check, so items that arrive outside a download show up in the debug
    // log too.
    LogUtil::d(QStringLiteral("item=") + missionItemText(message));
    if (!m_isDownloadingMission)
        return;
    receiveItem(waypointFrom(message, message.x, message.y, m_currentMissionSeq), message.mission_type);
}

// Accepts items strictly in order, which keeps m_downloadItems free of gaps and duplicates. With a
// count of 3, item 0 (0 < 2) leads to a request for 1, item 1 to one for 2, and item 2 completes
// the download.
void MavlinkMissionProtocol::receiveItem(const Waypoint &waypoint, int missionType) {
    if (waypoint.seq != m_expectedSeq)
        return; // an answer to an earlier request that arrived late: already handled
    m_downloadRetry.stop();
    m_downloadItems.push_back(waypoint);
    if (waypoint.seq < m_downloadCount - 1) {
        try {
            requestItem(waypoint.seq + 1, missionType);
        } catch (const std::exception &e) {
            failDownload(e);
        }
        return;
    }
    completeDownload();
}

// The number is kept even when no item matches, since waypointFrom uses it to mark items
// downloaded later. During a download the search still runs over the previous mission, and without
// a match the writer is not told.
void MavlinkMissionProtocol::handleMissionCurrent(const mavlink::MissionCurrent &message) {
    m_currentMissionSeq = message.seq;
    for (const Waypoint &w : m_missionItems) {
        if (w.seq == m_currentMissionSeq) {
            m_writer.setCurrentWaypoint(w);
            return;
        }
    }
}

// ---- Upload

QFuture<bool> MavlinkMissionProtocol::uploadMission() {
    if (m_missionItems.empty() || m_isUploadingMission)
        return QtFuture::makeReadyFuture(false);
    // Every item is checked before the first frame goes out: the vehicle never gets half a mission
    // because one item cannot be sent.
    for (size_t i = 0; i < m_missionItems.size(); ++i) {
        if (const auto fault = m_missionItems[i].uploadFault()) {
            // The number shown is the position in the list counted from 0, the same number by
            // which answerRequest looks an item up.
            const QString text = itemFaultText(int(i), m_missionItems[i], *fault);
            LogUtil::w(QStringLiteral("航点任务未上传: ") + m_missionItems[i].toString());
            return QtFuture::makeExceptionalFuture<bool>(MissionTransferError(text));
        }
    }
    try {
        // Set before the count goes out, because requests and acknowledgements are ignored while
        // it is false.
        m_isUploadingMission = true;
        // A promise can finish only once, so each upload needs its own; the new object also serves
        // as the upload's identity in the timeout check below.
        m_uploadCompleter = std::make_shared<QPromise<bool>>();
        m_uploadCompleter->start();
        QFuture<bool> result = m_uploadCompleter->future();

        m_uploadItems = m_missionItems;
        const int count = int(m_uploadItems.size());
        sendForUpload([this, count] { m_commands.sendMissionCount(count); });

        // This upload's limit: it ends only the upload it was started for.
        std::weak_ptr<QPromise<bool>> mine = m_uploadCompleter;
        // Armed once per upload and not restarted by the vehicle's requests, so the limit covers
        // the whole transfer and not a single silence.
        m_uploadTimeout.cancel();
        m_uploadTimeout = sv::Scheduler::current().singleShot(kUploadTimeoutMs, this, [this, mine] {
            const auto completer = mine.lock();
            if (!completer || completer != m_uploadCompleter || !m_isUploadingMission)
                return;
            LogUtil::w(QStringLiteral("航点上传超时"));
            finishUpload(false);
        });
        return result;
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("上传航点失败: ") + QString::fromUtf8(e.what()));
        // A count frame that cannot be sent reaches the caller as a failed future, not as a throw,
        // so callers have one place to look for upload errors.
        const QFuture<bool> result = m_uploadCompleter->future();
        failUpload(AppTranslations::tr(QStringLiteral("mission.upload.send_failed")));
        return result;
    }
}

// The first send may throw, and the calling method ends the upload. Later sends run from the timer
// with no caller above them, so the callback handles their failures itself; failUpload stops the
// retry, which keeps SilenceRetry from arming it again.
void MavlinkMissionProtocol::sendForUpload(const std::function<void()> &send) {
    send();
    // Out of retries, the 35 s limit ends the upload; a frame that cannot be sent ends it at once.
    m_uploadRetry.start(this, [this, send] {
        try {
            send();
        } catch (const std::exception &e) {
            LogUtil::w(QStringLiteral("重发失败: ") + QString::fromUtf8(e.what()));
            failUpload(AppTranslations::tr(QStringLiteral("mission.upload.send_failed")));
        }
    });
}

// The vehicle sets the pace and may ask for the same item twice or out of order; each request is
// answered from the list and starts a new retry series for that item.
void MavlinkMissionProtocol::answerRequest(int seq) {
    if (!m_isUploadingMission)
        return;
    // With 3 items the valid numbers are 0 to 2, so a request for 3 ends the upload with false.
    // MAVLink's seq is unsigned, so there is no lower bound to check.
    if (seq >= int(m_uploadItems.size())) {
        finishUpload(false);
        return;
    }
    // Always MISSION_ITEM_INT, also to a MISSION_REQUEST: MISSION_ITEM carries degrees as 32-bit
    // floats, which moves a waypoint at longitude 149 by up to 0.6 m. ArduPilot takes either.
    const Waypoint item = m_uploadItems[size_t(seq)];
    try {
        // The resend callback owns a copy of the item, so it does not depend on m_uploadItems
        // staying unchanged.
        sendForUpload([this, item, seq] { m_commands.sendMissionItemInt(item, seq); });
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("发送航点 %1 失败: ").arg(seq) + QString::fromUtf8(e.what()));
        failUpload(AppTranslations::tr(QStringLiteral("mission.upload.send_failed")));
    }
}

void MavlinkMissionProtocol::handleMissionRequestInt(const mavlink::MissionRequestInt &message) {
    answerRequest(message.seq);
}

void MavlinkMissionProtocol::handleMissionRequest(const mavlink::MissionRequest &message) {
    answerRequest(message.seq);
}

// An acknowledgement outside an upload is ignored, so a late or repeated one cannot affect a
// finished result.
void MavlinkMissionProtocol::handleMissionAck(const mavlink::MissionAck &message) {
    if (!m_isUploadingMission)
        return;
    if (message.type == 0) {
        finishUpload(true);
        return;
    }
    LogUtil::w(QStringLiteral("飞控拒绝航点任务, MISSION_ACK type=") + QString::number(message.type));
    failUpload(missionResultText(message.type));
}

// The flag and timers are settled before the promise finishes, because a continuation on the
// future can run inside finish() and must not find the upload still marked as running. Once the
// future is finished, a further call leaves its outcome unchanged.
void MavlinkMissionProtocol::failUpload(const QString &reason) {
    m_isUploadingMission = false;
    m_uploadRetry.stop();
    m_uploadTimeout.cancel();
    if (m_uploadCompleter && !m_uploadCompleter->future().isFinished()) {
        m_uploadCompleter->setException(std::make_exception_ptr(MissionTransferError(reason)));
        m_uploadCompleter->finish();
    }
}

// Ends the upload with a plain result. false carries no reason and is used for the time limit, a
// request beyond the list and destruction; endings with a text for the user go through failUpload.
void MavlinkMissionProtocol::finishUpload(bool result) {
    m_isUploadingMission = false;
    m_uploadRetry.stop();
    m_uploadTimeout.cancel();
    if (m_uploadCompleter && !m_uploadCompleter->future().isFinished()) {
        m_uploadCompleter->addResult(result);
        m_uploadCompleter->finish();
    }
}
