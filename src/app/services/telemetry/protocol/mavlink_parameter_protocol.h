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

class TelemetryData;

namespace mavlink {
struct ParamValue;
struct ParamRequestRead;
} // namespace mavlink

// The MAVLink parameter protocol of one MavlinkAdapter: the full list download, single reads and
// writes, and the serial-port re-request. The adapter hands it the PARAM_VALUE and
// PARAM_REQUEST_READ messages of the vehicle's autopilot; frames go out through
// MavlinkCommandUtil (its frame sink is the current transport).
//
// Full download. PARAM_REQUEST_LIST starts it; every PARAM_VALUE lands in the record's parameter
// list and moves TelemetryData::paramProgress. The list counts as complete once at most 50 of the
// announced parameters are missing, or after 60 s with at least one entry (the screens gate on
// that flag). Behind that rule the download keeps track of which indexes arrived: once the stream
// has been quiet for 1 s, every index still missing is asked for with PARAM_REQUEST_READ by index,
// in batches, at most 6 times each, so a lossy link still ends with the whole list; 6 batches in a
// row without any answer end the filling (the link is gone). A list request that nothing answers
// is sent again (3 times in all). Indexes that never arrive are logged.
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
    static constexpr int64_t kQuietMs = 1000;
    static constexpr int kFillBatchSize = 30;
    // Requests per missing index. On a link losing 10% of the frames each way a request and its
    // answer both get through 81% of the time; 3 asks left a hole in more than half of the
    // simulated 1,200-parameter downloads, 6 in none of 200.
    static constexpr int kFillAttempts = 6;
    static constexpr int kListAttempts = 3;
    static constexpr int kDefaultParamType = 9; // MAV_PARAM_TYPE_REAL32

    explicit MavlinkParameterProtocol(TelemetryData &data, QObject *parent = nullptr);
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
    void restartQuietTimer();
    void onQuiet();
    void sendNextFillBatch();
    void finishTracking();
    void requestParameterByIndex(int index);
    void noteWriteAnswer(const QString &name, double value);
    void finishWrite(const std::shared_ptr<PendingWrite> &write);

    TelemetryData &m_data;

    // The state the download shares with the screens' completion rule.
    QHash<QString, int> m_parameterTypes;
    sv::TimerHandle m_parameterTimer;
    bool m_isLoadingParameters = false;

    // Which indexes of the announced list arrived since the last full request.
    bool m_tracking = false;
    int m_announcedCount = 0; // param_count of the running download, 0 until the first value
    std::vector<uint8_t> m_arrived;
    std::vector<uint8_t> m_fillAttempts;
    int m_arrivedCount = 0;
    int m_listAttempts = 0;
    std::vector<int> m_batch;  // indexes asked for by the last fill batch
    int m_batchOpen = 0;       // of those, not yet answered
    int m_deadBatches = 0;     // batches in a row without a single answer
    sv::TimerHandle m_quietTimer;
    int64_t m_lastActivityMs = 0;
    // Names seen per index (and back), kept across downloads to name the missing ones.
    QHash<int, QString> m_indexNames;
    QHash<QString, int> m_nameIndexes;

    std::vector<std::shared_ptr<PendingWrite>> m_pendingWrites;
};
