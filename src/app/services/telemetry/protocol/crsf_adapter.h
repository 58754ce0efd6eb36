#pragma once

#include "ap_custom_telemetry_handler.h"
#include "protocol_adapter.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The adapter of links that carry CRSF telemetry. It only listens: it finds CRSF frames in the
// received bytes, checks them with Crc8 and writes the standard telemetry frame types into its
// record; frames of type 0x80 go to the ArduPilot passthrough handler. Every complete frame is
// decoded in the call that brings its last byte. The standard frames are decoded whether or not
// passthrough runs (the handler then leaves their quantities alone, attitude apart, where the
// newest value counts); only flight-mode frames are ignored while passthrough frames keep
// arriving (a 5 s window). Speeds go into the record in km/h. Commands, parameters and missions
// are not supported on CRSF: every operation is refused and nothing is ever sent.
class CrsfAdapter : public ProtocolAdapter {
public:
    static constexpr int kBufferCapacity = 128;
    static constexpr int kMinLength = 2; // length byte: type + CRC at the least
    static constexpr int kMaxLength = 62;
    static constexpr int64_t kPassthroughTimeoutMs = 5000;

    enum FrameType : uint8_t {
        gps = 0x02,
        vario = 0x07,
        battery = 0x08,
        baroAltitude = 0x09,
        airspeed = 0x0A,
        linkStatistics = 0x14,
        attitude = 0x1E,
        flightMode = 0x21,
        passthrough = 0x80,
    };

    explicit CrsfAdapter(TelemetryWriter &writer, LinkSender link = {});

    void handleRawData(const QByteArray &bytes) override;
    void handleRawData(const uint8_t *data, size_t size);
    std::optional<double> batteryVoltage() const override;

    bool isPassthroughActive() const { return m_passthroughActive; }
    std::optional<int64_t> lastPassthroughTime() const { return m_lastPassthroughTime; }
    int bufferedBytes() const { return m_size; }

    // Signal level in dBm to percent: -30 dBm and above gives 100, below -119 dBm gives 0.
    static int convertRssiToPercentage(int dbm);

    QString protocolName() const override { return QStringLiteral("crsf"); }

protected:
    // CRSF carries no operation (supports() answers false for all); most refusals are logged.
    QString refusalNote(Operation operation) const override;

private:
    const uint8_t *bufferData() const { return m_buffer.data() + m_start; }
    // Decodes every complete frame from the start of the buffer and removes what it consumed.
    void processBuffer();
    // Finds the first valid frame; returns its offset (sync byte) or -1 when none is complete.
    int findFrame() const;
    void consume(int count);
    void processFrame(const uint8_t *frame, int size);

    void decodeGps(const uint8_t *f);
    void decodeVario(const uint8_t *f);
    void decodeBattery(const uint8_t *f);
    void decodeBaroAltitude(const uint8_t *f);
    void decodeAirspeed(const uint8_t *f);
    void decodeLinkStatistics(const uint8_t *f);
    void decodeAttitude(const uint8_t *f);
    void decodeFlightMode(const uint8_t *f, int size);

    std::array<uint8_t, kBufferCapacity> m_buffer{};
    int m_start = 0; // first valid byte in m_buffer
    int m_size = 0;  // valid bytes from m_start

    ApCustomTelemetryHandler m_apCustomHandler;
    bool m_passthroughActive = false;
    std::optional<int64_t> m_lastPassthroughTime;
    std::optional<double> m_crsfBatteryVoltage;

    // The last flight-mode text and its name, so a repeated mode costs no lookup.
    std::array<char, kMaxLength> m_lastModeText{};
    int m_lastModeLength = -1;
    QString m_lastModeName;
};
