#pragma once

#include <optional>

class FC;
class TelemetryData;
struct MspPacket;

// Decodes the MSP responses the parser delivers: keeps the latest model of each message in the
// FC store and writes the values into its record. Requests and unknown codes are ignored.
class MspDataProcessor {
public:
    MspDataProcessor(TelemetryData &data, FC &fc) : m_data(data), m_fc(fc) {}

    void processPacket(const MspPacket &packet);

    // Voltage of the last ANALOG response, V; the MSP adapter's detection vote.
    std::optional<double> batteryVoltage() const { return m_batteryVoltage; }

private:
    TelemetryData &m_data;
    FC &m_fc;
    std::optional<double> m_batteryVoltage;
};
