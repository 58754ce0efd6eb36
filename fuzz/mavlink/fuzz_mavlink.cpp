// MAVLink receive path: arbitrary bytes through the frame parser and the adapter into a record.
// The parser must hand out the same frames whatever the block boundaries are, and every frame it
// hands out must carry a payload readable to the message's full length.
//
// First input byte: bits 0-6 give the block size (1..128) the stream is cut into; with bit 7 set
// the rest of the input is not sent raw but read as messages (message index in the dialect's table,
// two bytes little-endian, so every message is reached; payload length; source component; payload
// bytes) and framed with valid checksums first, so every handler of the adapter sees arbitrary
// field values.
#include "models/telemetry_data.h"
#include "models/telemetry_writer.h"
#include "reactive/scheduler.h"
#include "services/telemetry/protocol/mavlink_adapter.h"

#include "mavlink/dialect.h"
#include "mavlink/parser.h"
#include "mavlink/serializer.h"

#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Seen {
    uint32_t id;
    uint8_t sequence, systemId, componentId, length;
    uint32_t payloadSum;
    bool operator==(const Seen &) const = default;
};

std::vector<Seen> parseInBlocks(const uint8_t *data, size_t size, size_t block) {
    mavlink::Parser parser;
    std::vector<Seen> seen;
    for (size_t pos = 0; pos < size; pos += block) {
        const size_t n = block < size - pos ? block : size - pos;
        parser.parse(std::span(data + pos, n), [&](const mavlink::Frame &f) {
            uint32_t sum = 0;
            for (size_t i = 0; i < f.info->maxLength; ++i) // reads the whole zero-filled payload
                sum = sum * 31 + f.payload[i];
            seen.push_back({f.messageId, f.sequence, f.systemId, f.componentId, f.payloadLength, sum});
        });
    }
    return seen;
}

// Frames the input as a run of checked MAVLink 2 messages of the dialect.
std::vector<uint8_t> framed(const uint8_t *data, size_t size) {
    const auto messages = mavlink::Dialect::ardupilot().messages();
    std::vector<uint8_t> out;
    size_t i = 0;
    uint8_t seq = 0;
    while (i + 4 <= size) {
        const size_t index = size_t(data[i]) | size_t(data[i + 1]) << 8;
        const mavlink::MessageInfo &info = messages[index % messages.size()];
        size_t length = data[i + 2] % (info.maxLength + 1u);
        const uint8_t component = data[i + 3] < 0xF0 ? 1 : data[i + 3];
        i += 4;
        uint8_t payload[mavlink::kMaxPayloadLength] = {};
        const size_t take = length < size - i ? length : size - i;
        std::memcpy(payload, data + i, take);
        i += take;
        const auto f = mavlink::frameV2({seq++, 1, component}, info, payload, length, mavlink::PayloadLength::Full);
        out.insert(out.end(), f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(f.size));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    QLoggingCategory::setFilterRules(QStringLiteral("Orvandel.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const size_t block = size_t(data[0] & 0x7F) + 1;
    std::vector<uint8_t> messages;
    if (data[0] & 0x80) {
        messages = framed(data + 1, size - 1);
        data = messages.data();
        size = messages.size();
    } else {
        ++data;
        --size;
    }

    const auto whole = parseInBlocks(data, size, size ? size : 1);
    if (parseInBlocks(data, size, block) != whole)
        std::abort();

    sv::ScopedManualClock clock;
    TelemetryWriter writer;
    // A connected link that takes whatever the adapter answers.
    MavlinkAdapter adapter(writer, LinkSender([](const QByteArray &, QString &) { return true; }, [] { return true; }));
    adapter.init();
    for (size_t pos = 0; pos < size; pos += block)
        adapter.handleRawData(data + pos, block < size - pos ? block : size - pos);
    (void)adapter.batteryVoltage();
    return 0;
}
