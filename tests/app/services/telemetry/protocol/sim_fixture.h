#pragma once

// A MavlinkAdapter on its own TelemetryData, talking to a simulated vehicle over the in-memory
// link, with the manual clock installed: a test moves time with run(ms) and never waits.

#include "sim_link.h"
#include "sim_vehicle.h"

#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/mavlink_adapter.h"
#include "services/telemetry/protocol/mavlink_mission_protocol.h"
#include "services/telemetry/protocol/mavlink_parameter_protocol.h"

#include "mavlink/messages.h"
#include "mavlink/parser.h"
#include "reactive/scheduler.h"

#include "support/log_capture.h"

#include <QFuture>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace simtest {

// Whether a record of the captured log contains `text`.
inline bool logged(const testsupport::LogCapture &logs, const QString &text) {
    return std::any_of(logs.records.begin(), logs.records.end(), [&](const QString &r) { return r.contains(text); });
}

// Whether a finished future failed with an AdapterError.
template <typename T>
bool failedWithAdapterError(QFuture<T> future) {
    try {
        future.waitForFinished();
        return false;
    } catch (const AdapterError &) {
        return true;
    }
}

inline sim::Options quietVehicle() {
    sim::Options o;
    o.streamTelemetry = false;
    return o;
}

class SimFixture : public ::testing::Test {
protected:
    ~SimFixture() override {
        adapter.reset();
        link.reset();
        vehicle.reset();
    }

    void connect(sim::Options options = quietVehicle(), sim::FaultPlan faults = {}) {
        adapter.reset();
        link.reset();
        vehicle = std::make_unique<sim::Vehicle>(options, std::move(faults));
        link = std::make_unique<sim::Link>(*vehicle);
        adapter = std::make_unique<MavlinkAdapter>(writer, LinkSender(
                                                               [this](const QByteArray &frame, QString &) {
                                                                   if (intercept)
                                                                       intercept(frame);
                                                                   else
                                                                       toVehicle(frame);
                                                                   return true;
                                                               },
                                                               [] { return true; }));
        adapter->init();
        link->setGroundReceiver([this](const QByteArray &bytes) { adapter->handleRawData(bytes); });
        vehicle->start();
    }

    // What the adapter's link does with a frame: notes it and hands it to the vehicle.
    void toVehicle(const QByteArray &frame) {
        uplink.parse(std::span(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size())),
                     [this](const mavlink::Frame &f) {
                         sentIds.push_back(f.messageId);
                         if (f.messageId == mavlink::ParamSet::kId)
                             paramSets.push_back(mavlink::decode<mavlink::ParamSet>(f));
                     });
        link->sendToVehicle(frame);
    }

    void run(int64_t ms) { time.clock.advance(ms); }
    int sent(uint32_t id) const { return int(std::count(sentIds.begin(), sentIds.end(), id)); }
    MavlinkParameterProtocol &parameters() { return adapter->parameterProtocol(); }
    MavlinkMissionProtocol &missions() { return adapter->missionProtocol(); }

    sv::ScopedManualClock time;
    testsupport::LogCapture logs;
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    std::unique_ptr<sim::Vehicle> vehicle;
    std::unique_ptr<sim::Link> link;
    std::unique_ptr<MavlinkAdapter> adapter;
    mavlink::Parser uplink;
    std::vector<uint32_t> sentIds; // every frame the ground station sent
    std::vector<mavlink::ParamSet> paramSets;
    // When set, takes every frame the adapter sends instead of toVehicle (and may throw).
    std::function<void(const QByteArray &)> intercept;
};

} // namespace simtest
