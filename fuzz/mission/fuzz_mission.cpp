// MAVLink mission transfer: the ground side starts downloads and uploads while the vehicle answers
// with arbitrary MISSION_COUNT, MISSION_ITEM(_INT), MISSION_REQUEST(_INT), MISSION_ACK and
// MISSION_CURRENT frames, in any order and with any values, and the clock moves in between.
// Everything goes through the adapter's public side: framed bytes in, frames out through the
// command sink, time through the manual scheduler.
//
// The input is a run of steps; each starts with an operation byte (its value modulo the number of
// operations) followed by that operation's fields, read little-endian; missing bytes read as 0.
// A sequence number is one byte, or 0xFF followed by two bytes for the full range. Checked:
//   - every count the system sends is the size of the list its upload was started with, and every
//     item it sends is that list's item of that number (whatever else arrives or is prepared
//     meanwhile); every item it asks for lies within the count the vehicle gave;
//   - the record's mission is always items 0..n-1 in order, n being the record's waypoint count;
//   - once the vehicle stays silent long enough, no upload is left running, every upload hands out
//     its result, and after that nothing more is sent (no retry runs forever).
#include "models/telemetry_data.h"
#include "models/telemetry_writer.h"
#include "models/waypoint/waypoint.h"
#include "reactive/scheduler.h"
#include "services/telemetry/protocol/mavlink_adapter.h"
#include "services/telemetry/protocol/mavlink_mission_protocol.h"

#include "mavlink/dialect.h"
#include "mavlink/enums.h"
#include "mavlink/messages.h"
#include "mavlink/parser.h"
#include "mavlink/serializer.h"

#include <QByteArray>
#include <QtMessageHandler>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace {

class Reader {
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_pos >= m_size; }
    uint8_t u8() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t u16() { return uint16_t(u8() | (u8() << 8)); }
    uint32_t u32() { return u16() | (uint32_t(u16()) << 16); }
    int32_t i32() { return int32_t(u32()); }
    float f32() {
        const uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f; // any bit pattern: NaN and infinities included
    }
    uint16_t seq() {
        const uint8_t b = u8();
        return b == 0xFF ? u16() : b;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

template <typename M>
void fillItem(M &m, Reader &in) {
    m.seq = in.seq();
    m.frame = in.u8();
    m.command = in.u16();
    m.current = in.u8();
    m.autocontinue = in.u8();
    m.param1 = in.f32();
    m.param2 = in.f32();
    m.param3 = in.f32();
    m.param4 = in.f32();
    m.z = in.f32();
    m.mission_type = in.u8();
}

std::vector<Waypoint> plannedMission(Reader &in) {
    std::vector<Waypoint> items(in.u8() % 8); // 0: an empty list, refused at once
    for (size_t i = 0; i < items.size(); ++i) {
        Waypoint &w = items[i];
        w.seq = int(i);
        const double latitude = in.i32() / 1e7; // up to 214 degrees either way
        const double longitude = in.i32() / 1e7;
        w.position = QGeoCoordinate(latitude, longitude);
        w.altitude = in.f32();
        w.command = in.u16();
        w.param1 = in.f32();
        w.param2 = in.f32();
        w.frame = in.u8();
        w.current = i == 0;
        w.autocontinue = true;
    }
    return items;
}

// Same value, bit for bit (NaN included).
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What the system sent, decoded, and checked against what it may send.
struct Outgoing {
    mavlink::Parser parser{mavlink::Dialect::ardupilot()};
    const std::vector<Waypoint> *offered = nullptr; // the list handed to the upload being asked for
    std::vector<Waypoint> uploading;                // the list of the upload that sent its count last
    int vehicleCount = -1;                          // count of the last MISSION_COUNT the vehicle sent
    size_t frames = 0;

    void take(const QByteArray &bytes) {
        parser.parse(std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())),
                     [this](const mavlink::Frame &f) { check(f); });
    }

    template <typename M>
    void checkItem(const M &m) {
        if (m.seq >= uploading.size())
            std::abort(); // an item beyond the list announced
        const Waypoint &want = uploading[m.seq];
        if (m.command != uint16_t(want.command) || !sameBits(m.z, float(want.altitude)) ||
            !sameBits(m.param1, float(want.param1)))
            std::abort(); // not the item of the list being uploaded
    }

    template <typename M>
    void checkRequest(const M &m) {
        if (int(m.seq) >= vehicleCount)
            std::abort(); // asks for an item the vehicle does not have
    }

    void check(const mavlink::Frame &f) {
        ++frames;
        switch (f.messageId) {
            case mavlink::MissionCount::kId:
                // The count of a new upload is sent while it is being started; later ones are resends.
                if (offered) {
                    uploading = *offered;
                    offered = nullptr;
                }
                if (mavlink::decode<mavlink::MissionCount>(f).count != uploading.size())
                    std::abort();
                break;
            case mavlink::MissionItemInt::kId: checkItem(mavlink::decode<mavlink::MissionItemInt>(f)); break;
            case mavlink::MissionItem::kId: checkItem(mavlink::decode<mavlink::MissionItem>(f)); break;
            case mavlink::MissionRequestInt::kId: checkRequest(mavlink::decode<mavlink::MissionRequestInt>(f)); break;
            case mavlink::MissionRequest::kId: checkRequest(mavlink::decode<mavlink::MissionRequest>(f)); break;
            default: break;
        }
    }
};

void checkRecordMission(const TelemetryData &record) {
    const auto &items = record.waypoints();
    if (items.size() != record.waypointCount())
        std::abort();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).seq != i)
            std::abort();
}

} // namespace

// Log lines (retries, time-outs, refused items) would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sv::ScopedManualClock clock;
    Outgoing out;
    TelemetryWriter writer;
    const TelemetryData &record = writer.data();
    MavlinkAdapter adapter(writer, LinkSender(
                                       [&out](const QByteArray &frame, QString &) {
                                           out.take(frame);
                                           return true;
                                       },
                                       [] { return true; }));
    adapter.init();

    using UploadResult = decltype(adapter.uploadMission());
    std::vector<UploadResult> uploads;
    uint8_t frameSeq = 0;
    auto fromVehicle = [&](const auto &message) {
        const auto f = mavlink::encodeV2(message, {frameSeq++, 1, mavlink::kComponentAutopilot1});
        adapter.handleRawData(f.bytes.data(), f.size);
    };

    Reader in(data, size);
    auto request = [&](auto m) {
        m.seq = in.seq();
        m.mission_type = in.u8();
        fromVehicle(m);
    };
    while (!in.atEnd()) {
        switch (in.u8() % 10) {
            case 0: {
                mavlink::MissionCount m;
                m.count = in.u16();
                m.mission_type = in.u8();
                out.vehicleCount = m.count;
                fromVehicle(m);
                break;
            }
            case 1: {
                mavlink::MissionItemInt m;
                fillItem(m, in);
                m.x = in.i32();
                m.y = in.i32();
                fromVehicle(m);
                break;
            }
            case 2: {
                mavlink::MissionItem m;
                fillItem(m, in);
                m.x = in.f32();
                m.y = in.f32();
                fromVehicle(m);
                break;
            }
            case 3: request(mavlink::MissionRequestInt{}); break;
            case 4: request(mavlink::MissionRequest{}); break;
            case 5: {
                mavlink::MissionAck m;
                m.type = in.u8();
                m.mission_type = in.u8();
                fromVehicle(m);
                break;
            }
            case 6: {
                mavlink::MissionCurrent m;
                m.seq = in.seq();
                m.total = in.u16();
                fromVehicle(m);
                break;
            }
            case 7: try { adapter.requestMissionList();
                } catch (const std::exception &) {
                    // a failure to send is the caller's to report
                }
                break;
            case 8: {
                const std::vector<Waypoint> items = plannedMission(in);
                adapter.prepareMissionUpload(items);
                out.offered = &items;
                uploads.push_back(adapter.uploadMission());
                out.offered = nullptr;
                break;
            }
            case 9:
                clock.clock.advance(int64_t(in.u8()) * 100); // up to 25.5 s, past the retries and limits
                break;
        }
        checkRecordMission(record);
    }

    // The vehicle falls silent: every upload ends within its limit and every retry gives up.
    for (int i = 0; i < 60; ++i)
        clock.clock.advance(1000);
    if (adapter.missionProtocol().isUploadingMission())
        std::abort();
    for (const auto &upload : uploads)
        if (!upload.isFinished())
            std::abort();
    const size_t sentBefore = out.frames;
    for (int i = 0; i < 60; ++i)
        clock.clock.advance(1000);
    if (out.frames != sentBefore)
        std::abort();

    return 0;
}
