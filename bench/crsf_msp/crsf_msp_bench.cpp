// Decode throughput of CRSF (with passthrough) and MSP v2 streams into the telemetry record,
// and heap allocations per decoded frame.
#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/crc8.h"
#include "services/telemetry/protocol/crsf_adapter.h"
#include "services/telemetry/protocol/msp/msp_adapter.h"
#include "services/telemetry/protocol/msp/msp_packet.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtEndian>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Raised by the replaced operator new at the end of the file, from whichever thread allocates.
// Direct malloc calls don't pass through it and aren't counted.
std::atomic<long> g_allocations{0};

// Big-endian: the lowest byte goes to the end, so be(360, 2) is 01 68. Negative values come out in
// two's complement: be(-2618, 2) is F5 C6.
QByteArray be(int64_t v, int size) {
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[size - 1 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}
// The same bytes lowest first: le(1500, 2) is DC 05.
QByteArray le(int64_t v, int size) {
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

QByteArray crsfFrame(uint8_t type, const QByteArray &payload) {
    QByteArray body(1, static_cast<char>(type));
    body += payload;
    QByteArray frame;
    frame += static_cast<char>(0xC8);
    // The length counts type, payload and checksum, not the first two bytes: a two-byte payload
    // gives a body of 3, a length of 4 and a frame of 6 bytes.
    frame += static_cast<char>(body.size() + 1);
    frame += body;
    frame += static_cast<char>(Crc8::calculate(body));
    return frame;
}

// App id and word are little-endian, unlike the numbers in the standard frames. The 1 + 2 + 4
// payload bytes make a frame of 11.
QByteArray passthrough(uint16_t appId, uint32_t word) {
    return crsfFrame(0x80, QByteArray(1, '\xF0') + le(appId, 2) + le(word, 4));
}

// Whoever builds a stream must keep frames in step with bytes, as runDecode() divides the
// allocation count by it.
struct Stream {
    QByteArray bytes;
    int frames = 0;
};

// What a receiver sends: four standard frames per cycle plus four passthrough packets, or four
// more standard frames; values move from cycle to cycle so the record sees changes.
Stream crsfStream(int cycles, bool withPassthrough) {
    Stream stream;
    QByteArray &out = stream.bytes;
    int &frames = stream.frames;
    for (int c = 0; c < cycles; ++c) {
        out += crsfFrame(0x02, be(473977419 + c, 4) + be(85455938 - c, 4) + QByteArray(7, '\x01'));
        out += crsfFrame(0x09, be(10150 + c % 50, 2) + be(c % 20, 1));
        out += crsfFrame(0x0A, be(360 + c % 30, 2));
        out += crsfFrame(0x14, QByteArray(1, char(60 + c % 20)) + QByteArray(1, char(70)) + QByteArray(1, char(99)) +
                                   QByteArray(7, '\0'));
        frames += 4;
        // Both branches add four frames, so 64 cycles give 512 frames either way.
        if (withPassthrough) {
            out += passthrough(0x5006, uint32_t(900 + c % 40) | (uint32_t(450 + c % 30) << 11));
            // Fields are packed side by side and must fit their width: 160 to 167 stays below bit
            // 10, 25 shifted by 10 stays below bit 17. For c = 0 the word is 160 + 25600 = 25760.
            out += passthrough(0x5003, uint32_t(160 + c % 8) | (uint32_t(25) << 10) | (uint32_t(c) << 17));
            out += passthrough(0x50F2,
                               (uint32_t(50 + c % 10) << 1) | (uint32_t(c % 100) << 8) | (uint32_t(c % 1000) << 17));
            out += passthrough(0x5001, 6u | (1u << 8) | (uint32_t(c % 60) << 19));
            frames += 4;
        } else {
            out += crsfFrame(0x1E, be(5236 + c, 2) + be(-2618 - c, 2) + be(15708, 2));
            out += crsfFrame(0x08, be(160 + c % 8, 2) + be(125, 2) + be(c, 3) + be(80, 1));
            out += crsfFrame(0x07, be(c % 300 - 150, 2));
            out += crsfFrame(0x21, QByteArray("FBWA") + QByteArray(1, '\0'));
            frames += 4;
        }
    }
    return stream;
}

QByteArray mspResponse(uint16_t function, const QByteArray &payload) {
    QByteArray frame = MspPacketSerializer::serializeCommand(function, payload);
    // Marks the frame as a response. The MSP v2 checksum starts after this byte, so it stays
    // valid.
    frame[2] = '>';
    return frame;
}

// The responses to poll cycles of ten messages each.
Stream mspStream(int cycles) {
    Stream stream;
    QByteArray &out = stream.bytes;
    int &frames = stream.frames;
    for (int c = 0; c < cycles; ++c) {
        QByteArray rc;
        for (int ch = 0; ch < 16; ++ch)
            rc += le(1500 + (c + ch) % 400, 2);
        // Each replace() below swaps a range for one of equal length; another length would move
        // the offsets after it.
        QByteArray analog(24, '\0');
        analog.replace(1, 2, le(1600 - c % 100, 2));
        analog.replace(3, 2, le(250, 2));
        analog.replace(9, 4, le(c, 4));
        analog[21] = static_cast<char>(80);
        out += mspResponse(101, QByteArray(6, '\0') + le(c & 1, 4));
        out += mspResponse(102, QByteArray(18, char(c)));
        out += mspResponse(105, rc);
        out += mspResponse(106, QByteArray(1, '\x03') + QByteArray(1, char(12)) + le(473977419 + c, 4) +
                                    le(85455938 - c, 4) + le(48830, 2) + le(1250 + c % 100, 2));
        out += mspResponse(107, QByteArray(5, '\0'));
        out += mspResponse(108, le(-123 + c % 50, 2) + le(45, 2) + le(270, 2));
        out += mspResponse(109, le(-1250 + c, 4) + le(-75, 2));
        out += mspResponse(8194, analog);
        out += mspResponse(8195, QByteArray(20, '\0'));
        out += mspResponse(151, QByteArray(1, '\0') + QByteArray(8, '\x01'));
        frames += 10;
    }
    return stream;
}

template <typename Adapter>
void feedInBlocks(Adapter &adapter, const QByteArray &stream, int blockSize) {
    const auto *p = reinterpret_cast<const uint8_t *>(stream.constData());
    // Blocks cut the stream without regard to frames, so the adapter has to keep a partial frame
    // from one call to the next. The last block is what remains: 100 bytes in blocks of 64 go as
    // 64 and 36. blockSize must be above zero or the loop would not advance.
    for (qsizetype at = 0; at < stream.size(); at += blockSize)
        adapter.handleRawData(p + at, static_cast<size_t>(std::min<qsizetype>(blockSize, stream.size() - at)));
}

template <typename Adapter>
void runDecode(benchmark::State &state, const Stream &input) {
    const QByteArray &stream = input.bytes;
    TelemetryWriter writer;
    TelemetryData &record = writer.data();
    Adapter adapter(writer);
    const int blockSize = static_cast<int>(state.range(0));
    feedInBlocks(adapter, stream, blockSize); // warm up: record fields and caches settle
    // Read after the warm-up, so allocations made just once at the start stay out of the figure.
    const long before = g_allocations.load();
    for (auto _ : state)
        feedInBlocks(adapter, stream, blockSize);
    const double totalFrames = double(input.frames) * double(state.iterations());
    state.SetBytesProcessed(int64_t(stream.size()) * state.iterations());
    state.SetItemsProcessed(int64_t(totalFrames));
    state.counters["allocs/frame"] = double(g_allocations.load() - before) / totalFrames;
}

// The stream is an argument of runDecode(), so it is built before the timed loop starts.
void BM_CrsfStandard(benchmark::State &state) { runDecode<CrsfAdapter>(state, crsfStream(64, false)); }
void BM_CrsfPassthrough(benchmark::State &state) { runDecode<CrsfAdapter>(state, crsfStream(64, true)); }
void BM_Msp(benchmark::State &state) { runDecode<MspAdapter>(state, mspStream(64)); }

void BM_Crc8(benchmark::State &state) {
    QByteArray data(4096, '\x5A');
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc8::calculate(data));
    state.SetBytesProcessed(int64_t(data.size()) * state.iterations());
}

} // namespace

// The argument is the number of bytes handed to the adapter in one call.
BENCHMARK(BM_CrsfStandard)->Arg(16)->Arg(64)->Arg(512);
BENCHMARK(BM_CrsfPassthrough)->Arg(64);
BENCHMARK(BM_Msp)->Arg(16)->Arg(64)->Arg(512);
BENCHMARK(BM_Crc8);

// Counts heap allocations made while decoding.
void *operator new(std::size_t size) {
    // Relaxed order is enough, since only the total is used.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory, so at least one byte is
    // asked for.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms must use free(), the counterpart of the malloc() above; the replacement holds for the
// whole program.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
