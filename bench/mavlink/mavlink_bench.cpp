// Throughput of the MAVLink receive path on a recorded-style stream: the frame parser alone, and
// parser plus adapter into the telemetry record.
#include "telemetry_stream.h"

#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/mavlink_adapter.h"

#include "mavlink/parser.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

// A telemetry radio or UDP socket hands the bytes over in blocks of this size.
constexpr size_t kBlock = 512;

// The stream is built once, on the first call, and shared by both benchmarks, so they are measured
// on identical bytes. Each benchmark calls this ahead of its timed loop, which keeps the cost of
// generating the 120 seconds out of the figures.
const std::vector<uint8_t> &stream() {
    static const std::vector<uint8_t> s = recordedTelemetryStream(120);
    return s;
}

void BM_ParserOnly(benchmark::State &state) {
    const auto &s = stream();
    // One parser lives through all iterations: a frame cut at a block boundary is continued by the
    // next block, and its statistics add up over the run, which is why the counters below are
    // divided by the iteration count.
    mavlink::Parser parser;
    uint64_t frames = 0;
    for (auto _ : state) {
        for (size_t pos = 0; pos < s.size(); pos += kBlock) {
            const size_t n = std::min(kBlock, s.size() - pos);
            // HEARTBEAT has message id 0, so the + 1 lets it change the sum too. The result is
            // something for the optimiser to keep, not a frame count.
            parser.parse(std::span(s).subspan(pos, n), [&](const mavlink::Frame &f) { frames += f.messageId + 1; });
        }
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    state.counters["frames"] = double(parser.stats().framesAccepted) / double(state.iterations());
    state.counters["dropped"] = double(parser.stats().badChecksum + parser.stats().unknownMessage +
                                       parser.stats().badLength + parser.stats().unsupportedFlags) /
                                double(state.iterations());
}
BENCHMARK(BM_ParserOnly);

void BM_ParserAndAdapterIntoRecord(benchmark::State &state) {
    QLoggingCategory::setFilterRules(QStringLiteral("Orvandel.debug=false"));
    const auto &s = stream();
    // The blocks are copied into byte arrays before timing, so the loop measures parsing and
    // record updates without these allocations.
    std::vector<QByteArray> blocks;
    for (size_t pos = 0; pos < s.size(); pos += kBlock)
        blocks.emplace_back(reinterpret_cast<const char *>(s.data() + pos),
                            qsizetype(std::min(kBlock, s.size() - pos)));
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    MavlinkAdapter adapter(writer);
    adapter.init().waitForFinished();
    for (auto _ : state) {
        for (const QByteArray &b : blocks)
            adapter.handleRawData(b);
    }
    benchmark::DoNotOptimize(data.pitch());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_ParserAndAdapterIntoRecord);

} // namespace
