#pragma once

#include <optional>

class FC;
class TelemetryWriter;
struct MspPacket;

// Decodes the MSP responses the parser delivers: keeps the latest model of each message in the
// FC store and writes the values into its record. Requests and unknown codes are ignored.
class MspDataProcessor {
public:
    MspDataProcessor(TelemetryWriter &writer, FC &fc) : m_writer(writer), m_fc(fc) {}

    void processPacket(const MspPacket &packet);

    // Voltage of the last ANALOG response, V; the MSP adapter's detection vote.
    std::optional<double> batteryVoltage() const { return m_batteryVoltage; }

private:
    TelemetryWriter &m_writer;
    FC &m_fc;
    std::optional<double> m_batteryVoltage;
};
