#pragma once

#include "reactive/scheduler.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MavlinkCommandSender;
class TelemetryWriter;

namespace mavlink {
struct ParamValue;
struct ParamRequestRead;
} // namespace mavlink

// The MAVLink parameter protocol of one MavlinkAdapter: the full list download, single reads and
// writes, and the serial-port re-request. The adapter hands it the PARAM_VALUE and
// PARAM_REQUEST_READ messages of the vehicle's autopilot; frames go out through
// the adapter's MavlinkCommandSender (to the adapter's own link).
//
// Full download. PARAM_REQUEST_LIST starts it; every PARAM_VALUE lands in the record's parameter
// list and moves TelemetryData::paramProgress (the share of the announced count that the record
// holds, whenever each arrived). The list counts as complete once at most 50 of the
// announced parameters are missing, or after 60 s with at least one entry (the screens gate on
// that flag); the progress goes on to 100 as the last ones arrive. Behind that rule the download
// keeps track of which indexes arrived and fetches the missing ones. A vehicle streams its whole
// list fast (ArduPlane: about 2,000 a second) but answers single reads slowly: about 50 a second,
// at most 20 queued and the rest dropped without a word. So when the stream ends with more missing
// than single reads could fetch in the time the whole list takes to stream (the rate measured on
// this stream), the list is asked for again, a few times at most; what a stream misses behind
// its own progress, and what is left after the last stream, is asked for by index with
// PARAM_REQUEST_READ. A few requests are kept in flight, never more than the vehicle queues;
// each answer makes room for the next. The vehicle answers its queue in order, so an answer tells
// that the requests sent before it and not answered were lost; a request unanswered after a short
// wait (a few round trips) is counted lost too, and its index is asked again later. Missing
// indexes are asked for as long as the vehicle answers anything; only several waits in a row
// without a single PARAM_VALUE end the filling (the link is gone), and the indexes still missing
// are logged by name. A list request that nothing answers is sent again (3 times in all).
//
// Writes. PARAM_SET, then after 500 ms a read-back request. The write succeeds when a PARAM_VALUE
// of that name carrying the written value (up to float rounding) arrived by then; otherwise the
// answer to the read-back (within another 500 ms) decides. A write the vehicle never confirms, or
// confirms with another value, fails with AdapterError.
class MavlinkParameterProtocol : public QObject {
    Q_OBJECT

public:
    static constexpr int64_t kDownloadTimeoutMs = 60'000;
    static constexpr int kCompletionSlack = 50;
    static constexpr int64_t kReadPauseMs = 100;
    static constexpr int64_t kWriteWaitMs = 500;
    static constexpr int64_t kReadBackWaitMs = 500;
    static constexpr int64_t kSerialReRequestDelayMs = 500;
    // A list request that brought nothing is sent again after this long, 3 times in all. A
    // vehicle starts streaming within about a round trip (ArduPlane: 50-105 ms); sent again too
    // soon, a request only restarts a stream that had just begun. Once a stream has started, a
    // later list request waits 3 times the delay that stream took, never less than
    // kStreamTailQuietMs.
    static constexpr int64_t kListQuietMs = 300;
    static constexpr int kListAttempts = 3;
    // The stream counts as ended when no value of it came for this long, or for kStreamTailQuietMs
    // more than the values it still owes take at its measured rate.
    static constexpr int64_t kStreamQuietMs = 300;
    static constexpr int64_t kStreamTailQuietMs = 100;
    // A stream's rate is measured once this many of its values came.
    static constexpr int kRateSampleValues = 20;
    // Single reads. ArduPilot queues up to 20 parameter requests, drops what does not fit without
    // an answer and answers about 50 a second. The fill keeps at most kFillWindow requests in
    // flight: enough to keep that queue busy, never more than it holds.
    static constexpr int kVehicleReadQueue = 20;
    static constexpr int kFillWindow = 8;
    static constexpr double kReadsPerSecond = 50;
    static_assert(kFillWindow <= kVehicleReadQueue);
    // When the list had to be streamed again (a lossy link), once no stream will bring any more
    // and every missing index is asked for, the room left in the window goes to copies of the
    // same requests, up to this many of each: a lost request then costs no wait.
    static constexpr int kMaxCopies = 4;
    // Streams of the whole list in one download at most, the first included.
    static constexpr int kListPasses = 4;
    // A fill request is counted lost when its answer has not come after this many smoothed
    // round trips, and never sooner than kMinAnswerWaitMs nor later than kMaxAnswerWaitMs.
    static constexpr int kAnswerWaitRoundTrips = 2;
    static constexpr int64_t kMinAnswerWaitMs = 200;
    static constexpr int64_t kMaxAnswerWaitMs = 2000;
    // Waits in a row without any PARAM_VALUE that end the filling. When one index is left, each
    // wait is one ask; at 20% loss each way an ask fails 36% of the time, so 10 failures in a row
    // (1 in 27,000) rather than 5 (1 in 170) end a download that is still alive.
    static constexpr int kSilentWaits = 10;
    // How often the filling looks at its requests.
    static constexpr int64_t kFillTickMs = 20;
    static constexpr int kDefaultParamType = 9; // MAV_PARAM_TYPE_REAL32

    MavlinkParameterProtocol(TelemetryWriter &writer, const MavlinkCommandSender &commands, QObject *parent = nullptr);
    ~MavlinkParameterProtocol() override;

    // Starts the full download; completes once the request is handed over. A failure while
    // starting resets the loading state and fails the future.
    QFuture<void> requestParameters();
    // Asks for one parameter by name; completes 100 ms later. Never fails.
    QFuture<void> requestParameter(const QString &name);
    // Writes one parameter and checks the vehicle's answer (see above).
    QFuture<void> setParameter(const QString &name, double value);
    // Stops the download's timers (detection end, adapter replacement).
    void dispose();

    void handleParamValue(const mavlink::ParamValue &message);
    void handleParamRequestRead(const mavlink::ParamRequestRead &message);

    bool isLoadingParameters() const { return m_isLoadingParameters; }
    // MAV_PARAM_TYPE of every parameter received since the last full request.
    const QHash<QString, int> &parameterTypes() const { return m_parameterTypes; }
    // Indexes of the running download that have not arrived yet (empty when none is tracked).
    std::vector<int> missingIndexes() const;

    // A received param_id: the 16 bytes as Latin-1 characters, trimmed, NULs removed.
    static QString decodeParamId(const std::array<char, 16> &id);
    // Whether a received value confirms a written one (equal up to float rounding).
    static bool sameParameterValue(double written, double received);

private:
    struct PendingWrite;

    void onDownloadTimeout();
    void updateCompletion(const mavlink::ParamValue &message);
    void trackIndex(const QString &name, int index, int count);
    void onFillTick();
    void startListStream();
    void endListStream();
    void fillWindow();
    // Values a second of the current stream so far, 0 until it can tell.
    double streamRate() const;
    int64_t answerWaitMs() const;
    void finishTracking();
    void requestParameterByIndex(int index);
    void noteWriteAnswer(const QString &name, double value);
    void finishWrite(const std::shared_ptr<PendingWrite> &write);

    TelemetryWriter &m_writer;
    const MavlinkCommandSender &m_commands;

    // The state the download shares with the screens' completion rule.
    QHash<QString, int> m_parameterTypes;
    sv::TimerHandle m_parameterTimer;
    bool m_isLoadingParameters = false;

    // Which indexes of the announced list arrived since the last full request.
    bool m_tracking = false;
    int m_announcedCount = 0; // param_count of the running download, 0 until the first value
    std::vector<uint8_t> m_arrived;
    int m_arrivedCount = 0;
    int64_t m_lastValueMs = 0; // when the last PARAM_VALUE (any) arrived
    // The list's stream: how many times it was asked for in this download, and the current one.
    int m_listStreams = 0;
    int m_listAttempts = 0;
    int64_t m_listSentMs = 0;
    int64_t m_listDelayMs = 0;   // from the request to the first value, of the last stream that came
    int64_t m_streamFirstMs = 0; // first value of the current stream, 0 until it came
    int64_t m_streamLastMs = 0;  // last value of the current stream
    int m_streamValues = 0;      // values of the current stream
    int m_streamFrontier = -1;   // highest index of the current stream
    bool m_streamEnded = false;
    double m_streamRate = 0; // values a second of the last stream that ended, 0: unknown
    // Fill requests in flight, in the order they were sent: index, when it was asked for, and
    // during which stream.
    struct InFlight {
        int index;
        int64_t sentMs;
        int stream;
    };
    std::vector<InFlight> m_inFlight;
    int m_cursor = 0;         // where the next search for a missing index starts (round robin)
    double m_roundTripMs = 0; // smoothed answer time of fill requests, 0 before the first
    sv::TimerHandle m_fillTimer;
    // Names seen per index (and back), kept across downloads to name the missing ones.
    QHash<int, QString> m_indexNames;
    QHash<QString, int> m_nameIndexes;

    std::vector<std::shared_ptr<PendingWrite>> m_pendingWrites;
};
