/*
 * Builds a MissionPlanningController whose surroundings are plain fields that a test can set and
 * read. Harness hands the planner an Environment of pointers and callbacks; the fakes made in
 * those callbacks go to the caller, and Harness keeps only raw pointers to them. MissionAdapter
 * works the other way round and writes through pointers into Harness fields. Results that arrive
 * later show only after settle() or settleDb(), so a test acts, settles and then checks.
 */
#pragma once

// The planner's surroundings for tests: its own TelemetryService whose adapter keeps what an
// upload sends, a database in a temporary folder, a camera and a device location the test moves,
// a confirmation host the test answers, the toasts raised, and a manual clock.

#include "support/fake_adapter.h"
#include "mission_items.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "models/telemetry_writer.h"
#include "pages/main/map/map_camera.h"
#include "pages/mission/controllers/mission_planning_controller.h"
#include "services/database/database_service.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/location_util.h"
#include "utils/ui_util.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace missiontest {

// Holds pointers to the harness's fields, not copies, so a test can change accept or refusal after
// the adapter exists and the next upload follows the new value.
class MissionAdapter : public NullAdapter {
public:
    MissionAdapter(TelemetryWriter &d, QString name, std::vector<Waypoint> *sent, bool *accept, QString *refusal)
        : NullAdapter(d, std::move(name)), m_sent(sent), m_accept(accept), m_refusal(refusal) {}
    // An adapter made under another name, such as msp, reports no mission support, which gives a
    // test a link that cannot take a plan.
    bool supports(VehicleOperation::Operation op) const override {
        return m_name == QLatin1String("mavlink") &&
               (op == VehicleOperation::MissionDownload || op == VehicleOperation::MissionUpload);
    }
    void prepareMissionUpload(const std::vector<Waypoint> &w) override { *m_sent = w; }

protected:
    QFuture<bool> doUploadMission() override {
        // A set refusal wins over accept. Both futures are already finished when returned, so no
        // upload stays pending in the adapter.
        if (!m_refusal->isEmpty())
            return QtFuture::makeExceptionalFuture<bool>(MissionTransferError(*m_refusal));
        return QtFuture::makeReadyFuture(*m_accept);
    }

private:
    std::vector<Waypoint> *m_sent;
    bool *m_accept;
    QString *m_refusal;
};

class FakeCamera : public MapCamera {
public:
    QObject *controller() override { return this; }
    QGeoCoordinate center() const override { return m_center; }
    double zoom() const override { return m_zoom; }
    void jumpTo(const QGeoCoordinate &c, double z) override { flyTo(c, z); }
    void flyTo(const QGeoCoordinate &c, double z) override {
        m_center = c;
        m_zoom = z;
        ++moves;
        emit moved(Cause::program, c, z);
    }
    // The user drags the map.
    void drag(const QGeoCoordinate &c) {
        // Does not add to moves, which lets a test tell the planner's camera moves from the
        // user's.
        m_center = c;
        emit moved(Cause::drag, c, m_zoom);
    }
    // Announces one zoom level more without storing it: zoom() still gives the old value
    // afterwards.
    void doubleTap() { emit moved(Cause::doubleTap, m_center, m_zoom + 1); }
    int moves = 0;

private:
    QGeoCoordinate m_center{0, 0};
    double m_zoom = 16;
};

class FakeLocation : public LocationStream {
public:
    using LocationStream::LocationStream;
};

class Harness {
public:
    explicit Harness(const QString &protocol = QStringLiteral("mavlink")) {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        telemetry = std::make_unique<TelemetryService>(
            writer, [this](const QString &name, TelemetryWriter &d, const LinkSender &) {
                return std::make_unique<MissionAdapter>(d, name, &sent, &accept, &refusal);
            });
        // An empty protocol leaves the service without an adapter, which stands for no link.
        if (!protocol.isEmpty())
            telemetry->setAdapter(protocol);
        database = std::make_unique<DatabaseService>(dir.filePath(QStringLiteral("databases/flight_records.db")));
        MissionPlanningController::Environment env;
        env.telemetry = telemetry.get();
        env.database = database.get();
        env.createCamera = [this] {
            auto c = std::make_unique<FakeCamera>();
            camera = c.get();
            return c;
        };
        env.openLocation = [this] {
            auto l = std::make_unique<FakeLocation>();
            location = l.get();
            return l;
        };
        // Both callbacks read the field when called, so a test may change permission between
        // construction and start().
        env.checkPermission = [this] { return permission; };
        env.requestPermission = [this] { return permission; };
        planner = std::make_unique<MissionPlanningController>(env);
    }
    ~Harness() {
        ui.answerOpen(false);
        // The planner goes first, while the service and database it was given pointers to still
        // exist. Events and database work it left behind are then run out before the members are
        // destroyed.
        planner.reset();
        settle();
        database->waitForIdle();
        settle();
    }

    void start() { planner->onStart(); }
    TelemetryData &data() { return telemetry->telemetryData(); }
    void settle() {
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    // Waits for the database work asked for so far and the answers it posted.
    void settleDb() {
        // An answer delivered by settle() may ask for more database work, so waiting and settling
        // alternate.
        for (int i = 0; i < 5; ++i) {
            database->waitForIdle();
            settle();
        }
    }
    void answer(bool yes) {
        ui.answer(yes);
        settle();
    }
    // An add-mode tap (as the map tells it) and the kind picked.
    void tapAndChoose(const QGeoCoordinate &point, int command) {
        planner->onMapTap(point);
        planner->chooseKind(command);
    }
    static QString tr(const char *key) { return AppTranslations::tr(QLatin1String(key)); }
    std::vector<int> commands() const {
        std::vector<int> out;
        for (const Waypoint &w : planner->waypoints())
            out.push_back(w.command);
        return out;
    }
    std::vector<int> seqs() const {
        std::vector<int> out;
        for (const Waypoint &w : planner->waypoints())
            out.push_back(w.seq);
        return out;
    }

    // Declared first, so it is in place before the members below are built and is destroyed after
    // them.
    sv::ScopedManualClock clock;
    QTemporaryDir dir;
    // The adapter points at sent, accept and refusal, so they must stay declared before telemetry
    // and outlive it.
    std::vector<Waypoint> sent;
    bool accept = true;
    QString refusal; // when set, an upload fails with a MissionTransferError of this text
    QString permission = QStringLiteral("granted");
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
    QObject ctx;
    // The one writer of the service's record: the test plays the vehicle through it.
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
    std::unique_ptr<DatabaseService> database;
    FakeCamera *camera = nullptr;
    FakeLocation *location = nullptr;
    std::unique_ptr<MissionPlanningController> planner;
};

} // namespace missiontest
