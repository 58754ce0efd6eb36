// MSP v2: the parser and data processor of an adapter take arbitrary bytes in blocks of
// arbitrary sizes; every packet the serializer writes must parse back to itself.
#include "models/telemetry_data.h"
#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/msp/msp_adapter.h"
#include "services/telemetry/protocol/msp/msp_packet.h"
#include "services/telemetry/protocol/msp/msp_parser.h"

#include <QtMessageHandler>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Round trip: a packet made from the input serialises into a frame that parses back unchanged.
void roundTrip(const uint8_t *data, size_t size) {
    if (size < 4)
        return;
    const uint16_t function = static_cast<uint16_t>(data[0] | (data[1] << 8));
    const size_t length = std::min<size_t>(size - 2, MspPacket::kCapacity);
    const QByteArray payload(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(length));
    int delivered = 0;
    MspParser parser([&](const MspPacket &p) {
        ++delivered;
        if (p.type != MspPacketType::command || p.function != function || p.payloadSize != length ||
            std::memcmp(p.payload.data(), payload.constData(), length) != 0)
            std::abort();
    });
    parser.processData(MspPacketSerializer::serializeCommand(function, payload));
    if (delivered != 1)
        std::abort();
}

} // namespace

// Debug log lines (the passthrough time-out, send failures) would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TelemetryWriter writer;
    MspAdapter adapter(writer); // no link: nothing goes out
    size_t i = 0;
    while (i < size) {
        size_t n = data[i++];
        if (n > size - i)
            n = size - i;
        adapter.handleRawData(data + i, n);
        i += n;
    }
    roundTrip(data, size);
    return 0;
}
