#pragma once

#include "models/waypoint/waypoint.h"
#include "reactive/scheduler.h"

#include <QFuture>
#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class MavlinkCommandSender;
class TelemetryWriter;
template <typename T>
class QPromise;

namespace mavlink {
struct MissionCount;
struct MissionItem;
struct MissionItemInt;
struct MissionRequest;
struct MissionRequestInt;
struct MissionAck;
struct MissionCurrent;
} // namespace mavlink

// The MAVLink mission transfer of one MavlinkAdapter, in both directions, plus MISSION_CURRENT.
// The adapter hands it the mission messages of the vehicle's autopilot; frames go out through
// the adapter's MavlinkCommandSender (to the adapter's own link).
//
// Download: MISSION_COUNT (asked for or not) starts it; items are asked for one at a time with
// MISSION_REQUEST_INT and may come back as MISSION_ITEM_INT or MISSION_ITEM. After the last one
// the record's mission is replaced and MISSION_ACK is sent. An item that does not come within
// 1.5 s is asked for again, up to 5 times; then the download ends, is logged, and the record keeps
// the mission it had. A count of 0 completes the download at once with an empty mission. Each item
// keeps the MAVLink frame it came with and its coordinates as sent, also when they are no valid
// position (such items are logged and marked by Waypoint::place()). Items other than the one asked
// for (late duplicates) are ignored.
//
// Upload: MISSION_COUNT, then the vehicle asks for each item (MISSION_REQUEST_INT or
// MISSION_REQUEST, both answered with MISSION_ITEM_INT so positions keep full precision) and ends
// with MISSION_ACK; type 0 means success. Every item goes up in the frame it was downloaded or
// planned in, so an altitude above sea level never comes back as one above home. Item 0 is sent as
// it stands (ArduPilot never takes item 0 of an upload as its home). Before anything is sent every
// item is checked (Waypoint::uploadFault); a bad one refuses the upload with a MissionTransferError
// naming it. An acknowledgement other than accepted, or a frame that cannot be sent, ends the
// upload with a MissionTransferError saying why. The upload gives false at once on a request beyond
// the list, and after 35 s when the vehicle stops answering. When the vehicle stays silent for 1.5 s after the count or an item, that frame
// is sent again, up to 5 times in a row, so one lost frame does not end the upload.
class MavlinkMissionProtocol : public QObject {
    Q_OBJECT

    // Sends a frame again each time the vehicle stays silent for kRetryAfterMs, at most
    // kMaxRetries times in a row; then gives up.
    class SilenceRetry {
    public:
        void start(QObject *context, std::function<void()> resend, std::function<void()> giveUp = {});
        void stop();

    private:
        void arm();
        QObject *m_context = nullptr;
        std::function<void()> m_resend;
        std::function<void()> m_giveUp;
        int m_retries = 0;
        sv::TimerHandle m_timer;
    };

public:
    static constexpr int64_t kUploadTimeoutMs = 35'000;
    static constexpr int64_t kRetryAfterMs = 1'500;
    static constexpr int kMaxRetries = 5;
    static constexpr int kFrameGlobalRelativeAlt = 3;

    MavlinkMissionProtocol(TelemetryWriter &writer, const MavlinkCommandSender &commands, QObject *parent = nullptr);
    ~MavlinkMissionProtocol() override;

    // MISSION_REQUEST_LIST. Asked again after 1.5 s without MISSION_COUNT, up to 5 times.
    // A failure while building or sending is thrown to the caller.
    void requestMissionList();

    // The upload buffer: the items to upload and their count (TelemetryService fills it before
    // uploadMission()). A download leaves its mission here once it is complete. A running transfer
    // works on its own list: filling the buffer or starting the other transfer meanwhile changes
    // neither what an upload sends nor what a download brings.
    void setMissionItems(std::vector<Waypoint> items);
    const std::vector<Waypoint> &missionItems() const { return m_missionItems; }
    int missionCount() const { return m_missionCount; }

    // Uploads the buffer. false at once when it is empty or an upload runs.
    QFuture<bool> uploadMission();

    void handleMissionCount(const mavlink::MissionCount &message);
    void handleMissionItemInt(const mavlink::MissionItemInt &message);
    void handleMissionItem(const mavlink::MissionItem &message);
    void handleMissionRequestInt(const mavlink::MissionRequestInt &message);
    void handleMissionRequest(const mavlink::MissionRequest &message);
    void handleMissionAck(const mavlink::MissionAck &message);
    void handleMissionCurrent(const mavlink::MissionCurrent &message);

    bool isDownloadingMission() const { return m_isDownloadingMission; }
    bool isUploadingMission() const { return m_isUploadingMission; }
    int currentMissionSeq() const { return m_currentMissionSeq; }

    // Stops the retry timers (the upload's 35 s limit stays).
    void dispose();

private:
    void receiveItem(const Waypoint &waypoint, int missionType);
    void requestItem(int seq, int missionType);
    void answerRequest(int seq);
    void sendForUpload(const std::function<void()> &send);
    void finishUpload(bool result);
    // Ends the upload with a MissionTransferError carrying `reason` (shown to the user).
    void failUpload(const QString &reason);
    // Ends the download with what was received: the record's mission is replaced, MISSION_ACK sent.
    void completeDownload();
    // Ends the download without touching the record (a frame could not be sent).
    void failDownload(const std::exception &e);

    TelemetryWriter &m_writer;
    const MavlinkCommandSender &m_commands;

    std::vector<Waypoint> m_missionItems;
    int m_missionCount = 0;
    bool m_isDownloadingMission = false;
    int m_currentMissionSeq = -1;
    bool m_isUploadingMission = false;
    std::shared_ptr<QPromise<bool>> m_uploadCompleter;

    std::vector<Waypoint> m_uploadItems;   // the list of the running upload, as it was started
    std::vector<Waypoint> m_downloadItems; // the items of the running download so far
    int m_downloadCount = 0;               // the count the running download was announced with
    int m_expectedSeq = -1;                // the item the download asked for last
    SilenceRetry m_listRetry;
    SilenceRetry m_downloadRetry;
    SilenceRetry m_uploadRetry;
    sv::TimerHandle m_uploadTimeout;
};
