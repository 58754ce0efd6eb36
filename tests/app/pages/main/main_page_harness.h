#pragma once

// The flight screen's surroundings for tests: a real TelemetryService with the real protocol
// adapters (so every request ends as a frame the test can read), a ConnectionState, a fresh
// AppState, and fakes for the map camera, the device location and the keep-awake call. Time is
// the manual clock; toasts and sent MAVLink commands are collected.

#include "support/ui_recorder.h"
#include "pages/main/main_controller.h"
#include "plugins/keep_awake.h"
#include "services/telemetry/telemetry_service.h"
#include "states/app_state.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/location_util.h"

#include "mavlink/messages.h"
#include "mavlink/parser.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QGeoCoordinate>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace maintest {

class FakeCamera : public MapCamera {
public:
    QObject *controller() override { return &controllerObject; }
    QGeoCoordinate center() const override { return m_center; }
    double zoom() const override { return m_zoom; }
    void jumpTo(const QGeoCoordinate &center, double zoom) override {
        moves << QStringLiteral("jump ") + text(center, zoom);
        place(Cause::program, center, zoom);
    }
    void flyTo(const QGeoCoordinate &center, double zoom) override {
        moves << QStringLiteral("fly ") + text(center, zoom);
        place(Cause::program, center, zoom);
    }
    // The user (or the map) moved the camera.
    void place(Cause cause, const QGeoCoordinate &center, double zoom) {
        m_center = center;
        m_zoom = zoom;
        emit moved(cause, center, zoom);
    }

    static QString text(const QGeoCoordinate &c, double zoom) {
        return QStringLiteral("%1,%2 z%3").arg(c.latitude(), 0, 'g', 10).arg(c.longitude(), 0, 'g', 10).arg(zoom);
    }

    QObject controllerObject;
    QStringList moves;

private:
    QGeoCoordinate m_center{39.9042, 116.4074};
    double m_zoom = 16;
};

// The status items' store in memory; `failWrites` makes every write answer false.
class MemoryStatusItemStore : public StatusItemStore {
public:
    QStringList getStringList(const QString &key) const override { return lists.value(key); }
    std::optional<bool> getBool(const QString &key) const override {
        return flags.contains(key) ? std::optional<bool>(flags.value(key)) : std::nullopt;
    }
    bool setStringList(const QString &key, const QStringList &value) override {
        ++writes;
        if (failWrites)
            return false;
        lists.insert(key, value);
        return true;
    }
    bool setBool(const QString &key, bool value) override {
        ++writes;
        if (failWrites)
            return false;
        flags.insert(key, value);
        return true;
    }
    QHash<QString, QStringList> lists;
    QHash<QString, bool> flags;
    int writes = 0;
    bool failWrites = false;
};

// A location stream the test feeds.
class FakeLocation : public LocationStream {
public:
    void fix(double latitude, double longitude) { emit position(latitude, longitude); }
    void fail(const QString &text) { emit error(text); }
};

class FakeKeepAwake : public KeepAwake {
public:
    void acquire() override {
        ++acquires;
        held = true;
    }
    void release() override {
        ++releases;
        held = false;
    }
    bool isHeld() const override { return held; }
    int acquires = 0;
    int releases = 0;
    bool held = false;
};

// What the ground station sent as MAVLink commands: message ids, and COMMAND_LONG / COMMAND_INT
// command numbers.
struct SentCommands {
    std::vector<uint32_t> messageIds;
    std::vector<int> commands;
    // COMMAND_LONG only: param1 and param2 of each, in order.
    std::vector<std::pair<float, float>> params;
    int count(uint32_t messageId) const { return int(std::count(messageIds.begin(), messageIds.end(), messageId)); }
    int commandCount(int command) const { return int(std::count(commands.begin(), commands.end(), command)); }
    void clear() {
        messageIds.clear();
        commands.clear();
        params.clear();
    }
};

constexpr int kCmdSetMessageInterval = 511;
constexpr int kCmdRequestMessage = 512;
constexpr int kCmdDoReposition = 192;
constexpr uint32_t kMissionRequestList = 43;

class Harness {
public:
    explicit Harness(bool start = true) {
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        // A connected link: MSP requests ("$X...") are counted, MAVLink frames read.
        telemetry.setLinkSender(LinkSender(
            [this](const QByteArray &frame, QString &) {
                if (frame.startsWith('$'))
                    ++mspFrames;
                else
                    record(frame);
                return true;
            },
            [] { return true; }));
        if (start)
            startController();
    }
    ~Harness() { controller.reset(); }

    MainController::Environment environment() {
        MainController::Environment env;
        env.connectionState = &connection;
        env.findTelemetry = [this] { return &telemetry; };
        env.loadSettings = [this] {
            ++settingsLoads;
            if (!settingsError.isEmpty())
                throw std::runtime_error(settingsError.toStdString());
        };
        env.keepAwake = &keepAwake;
        env.statusItems = &statusItems;
        env.registerVersionService = [] { return nullptr; }; // no update check leaves the machine
        env.map.telemetry = &telemetry;
        env.map.connectionState = &connection;
        env.map.appState = app.get();
        env.map.createCamera = [this]() -> std::unique_ptr<MapCamera> {
            if (!cameraError.isEmpty())
                throw std::runtime_error(cameraError.toStdString());
            auto made = std::make_unique<FakeCamera>();
            camera = made.get();
            return made;
        };
        env.map.openLocation = [this]() -> std::unique_ptr<LocationStream> {
            ++locationOpens;
            auto made = std::make_unique<FakeLocation>();
            location = made.get();
            return made;
        };
        return env;
    }

    void startController() {
        controller = std::make_unique<MainController>(environment());
        controller->onStart();
    }

    MapViewController &map() { return *controller->mapViewController(); }
    MapState &mapState() { return *map().mapState(); }
    TelemetryData &data() { return telemetry.telemetryData(); }

    // A link of this protocol is up.
    void link(const QString &protocol) {
        telemetry.setAdapter(protocol);
        connection.setIsConnected(true);
    }
    // Satellites in the record; the position-valid flag follows with the next received block.
    void satellites(int n) {
        writer.setSatelliteCount(n);
        telemetry.handleRawData(QByteArray());
    }
    void position(double latitude, double longitude) { writer.updatePosition(QGeoCoordinate(latitude, longitude)); }
    // Lets queued work (future continuations) run.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    sv::ScopedManualClock clock;
    QObject context;
    ConnectionState connection;
    // The one writer of the service's record: the test plays the vehicle through it.
    TelemetryWriter writer;
    TelemetryService telemetry{writer};
    std::unique_ptr<AppState> app = AppState::createForTest();
    FakeKeepAwake keepAwake;
    MemoryStatusItemStore statusItems;
    QString settingsError;
    QString cameraError;
    int settingsLoads = 0;
    int locationOpens = 0;
    int mspFrames = 0;
    QPointer<FakeCamera> camera;
    QPointer<FakeLocation> location;
    testsupport::UiRecorder ui;
    SentCommands sent;
    std::unique_ptr<MainController> controller;

private:
    void record(const QByteArray &frame) {
        parser.parse(std::span(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size())),
                     [this](const mavlink::Frame &f) {
                         sent.messageIds.push_back(f.messageId);
                         if (f.messageId == mavlink::CommandLong::kId) {
                             const auto command = mavlink::decode<mavlink::CommandLong>(f);
                             sent.commands.push_back(command.command);
                             sent.params.emplace_back(command.param1, command.param2);
                         } else if (f.messageId == mavlink::CommandInt::kId)
                             sent.commands.push_back(mavlink::decode<mavlink::CommandInt>(f).command);
                     });
    }
    mavlink::Parser parser;
};

} // namespace maintest
