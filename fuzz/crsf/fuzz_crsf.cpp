// CRSF adapter: arbitrary bytes, cut into blocks of arbitrary sizes, with the clock moving
// between blocks so the passthrough window opens and lapses.
#include "models/telemetry_data.h"
#include "models/telemetry_writer.h"
#include "reactive/scheduler.h"
#include "services/telemetry/protocol/crsf_adapter.h"

#include <QtMessageHandler>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Debug log lines (the passthrough time-out, send failures) would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sv::ScopedManualClock clock;
    TelemetryWriter writer;
    CrsfAdapter adapter(writer);
    // Each block is preceded by one control byte: bits 0-6 give the block size (127 stands for
    // a 400-byte burst, longer than the adapter's buffer); bit 7 moves the clock 3 s ahead first.
    // The last block is cut at the input's end.
    size_t i = 0;
    while (i < size) {
        const uint8_t control = data[i++];
        if (control & 0x80)
            clock.clock.advance(3000);
        size_t n = control & 0x7F;
        if (n == 0x7F)
            n = 400; // a burst longer than the adapter's buffer
        if (n > size - i)
            n = size - i;
        adapter.handleRawData(data + i, n);
        i += n;
        if (adapter.bufferedBytes() > CrsfAdapter::kBufferCapacity)
            std::abort();
    }
    (void)adapter.batteryVoltage();
    return 0;
}
