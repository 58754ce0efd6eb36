// ArduPilot passthrough handler: frames of any length (also beyond what a CRSF frame can hold),
// so sub-type, packet counts and packet offsets are all tried against the frame's end.
#include "models/telemetry_data.h"
#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/ap_custom_telemetry_handler.h"

#include <QtMessageHandler>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Debug log lines (the passthrough time-out, send failures) would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TelemetryWriter writer;
    ApCustomTelemetryHandler handler(writer);
    // Each frame is preceded by its length byte; the frame is copied to a buffer of exactly that
    // size so that AddressSanitizer sees any read past its end.
    size_t i = 0;
    while (i < size) {
        size_t n = data[i++];
        if (n > size - i)
            n = size - i;
        std::unique_ptr<uint8_t[]> frame(new uint8_t[n ? n : 1]);
        std::memcpy(frame.get(), data + i, n);
        handler.processApCustomTelemetryFrame(frame.get(), n);
        i += n;
    }
    return 0;
}
