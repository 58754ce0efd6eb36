#include "support/fake_adapter.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"

#include "pages/fc_settings/mode_settings_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/url_opener_util.h"

#include <reactive/scheduler.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QSet>

#include <memory>

namespace {

// An adapter that confirms every write but those of the names in `refused`.
class ModeAdapter : public NullAdapter {
public:
    // Both containers are held by reference, so a test may fill the refused names after the
    // adapter exists, and sees new writes without asking the adapter.
    ModeAdapter(TelemetryWriter &d, const QSet<QString> &refused, QList<QPair<QString, double>> &writes)
        : NullAdapter(d, QStringLiteral("mavlink")), m_refused(refused), m_writes(writes) {}

protected:
    QFuture<void> doSetParameter(const QString &name, double value) override {
        // Logged before the refusal check, so a refused attempt counts as sent too. Tests that
        // count writes rely on this.
        m_writes.append({name, value});
        if (m_refused.contains(name))
            return QtFuture::makeExceptionalFuture(AdapterError(QStringLiteral("read-only")));
        return done();
    }

private:
    const QSet<QString> &m_refused;
    QList<QPair<QString, double>> &m_writes;
};

// Owns everything a tab needs. Set the identity, parameters and link state first, then call
// open(), unless the test is about changes that reach an open tab.
struct Harness {
    explicit Harness(bool withAdapter = true) {
        // The tests compare toast texts literally, so the language must not depend on the
        // machine's locale.
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        // The factory ignores the protocol name and gives a ModeAdapter for whatever is asked. It
        // captures this, which is fine here because the constructor body runs after all members
        // are built.
        telemetry =
            std::make_unique<TelemetryService>(writer, [this](const QString &, TelemetryWriter &d, const LinkSender &) {
                return std::make_unique<ModeAdapter>(d, refused, writes);
            });
        if (withAdapter)
            telemetry->setAdapter(QStringLiteral("mavlink"));
    }
    // Identity and parameters first, then the tab opens (as the page does).
    ModeSettingsController &open() {
        // The link state is passed as a callback, so it is read when the controller asks and not
        // fixed when the tab opens.
        tab = std::make_unique<ModeSettingsController>(ParamFieldEnv{telemetry.get(), [this] { return linkUp; }});
        tab->start(false);
        return *tab;
    }
    void identity(const char *vehicle, const char *autopilot) {
        writer.setVehicleType(QString::fromLatin1(vehicle));
        writer.setAutopilotType(QString::fromLatin1(autopilot));
    }
    // Acts as a report from the vehicle: it goes straight into the record and does not pass the
    // adapter, so it does not show up in writes.
    void set(const char *name, double value) {
        writer.updateParameter(Parameter(QString::fromLatin1(name), value, QString(), 0, 0, 9));
    }
    // Both simple-mode masks are present and zero, so a save has two parameters to send and a
    // refused mask has a known value to fall back to.
    void copter() {
        identity("ArduCopter", "ArduPilot");
        set("FLTMODE_CH", 5);
        set("FLTMODE1", 0);
        set("SIMPLE", 0);
        set("SUPER_SIMPLE", 0);
    }
    // Runs several rounds because a finished future may queue a continuation that posts further
    // events. The clock does not move here, so polled state stays as it was.
    void pump() {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }

    // Declared first so that the manual clock is in place before the service and the tab are
    // built, and is removed after they are gone.
    sv::ScopedManualClock clock;
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
    QSet<QString> refused;
    QList<QPair<QString, double>> writes;
    bool linkUp = true;
    testsupport::UiRecorder ui;
    // Declared last and so destroyed first, while the telemetry service it was given still exists.
    std::unique_ptr<ModeSettingsController> tab;
};

} // namespace

TEST(ModeSettingsTab, FirmwareFamilyFromTheIdentityThenTheParameterNames) {
    struct Case {
        const char *what;
        const char *vehicle;
        const char *autopilot;
        std::vector<const char *> parameters;
        FirmwareType expected;
    };
    // The rows set the sources against each other. A plane identity wins over MODE1 and SIMPLE,
    // and a PX4 autopilot wins over a plane vehicle type. A VTOL identity leaves the family open,
    // so the presence of SIMPLE decides between copter and plane.
    const Case cases[] = {
        {"plane by identity", "ArduPlane", "ArduPilot", {"MODE1", "SIMPLE"}, FirmwareType::arduPlane},
        {"copter by identity", "ArduCopter", "ArduPilot", {}, FirmwareType::arduCopter},
        {"boat by parameters",
         "ArduRover (Boat)",
         "ArduPilot",
         {"MAV_TYPE", "MODE1", "MODE_CH"},
         FirmwareType::arduRover},
        {"PX4 whatever the vehicle", "ArduPlane", "PX4", {"FLTMODE1"}, FirmwareType::px4},
        {"PX4 by parameters", "Unknown", "Unknown", {"COM_FLTMODE1"}, FirmwareType::px4},
        {"VTOL without SIMPLE", "VTOL Quadrotor", "ArduPilot", {"FLTMODE1", "Q_ENABLE"}, FirmwareType::arduPlane},
        {"VTOL with SIMPLE", "VTOL Quadrotor", "ArduPilot", {"FLTMODE1", "SIMPLE"}, FirmwareType::arduCopter},
        {"nothing known", "Unknown", "Unknown", {}, FirmwareType::unknown},
        {"no deciding name", "Unknown", "Unknown", {"BATT_MONITOR"}, FirmwareType::unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.identity(c.vehicle, c.autopilot);
        for (const char *name : c.parameters)
            h.set(name, 1);
        ModeSettingsController &tab = h.open();
        EXPECT_EQ(tab.firmwareType(), c.expected);
        EXPECT_EQ(tab.firmwareKnown(), c.expected != FirmwareType::unknown);
        // No family, no mode numbers to offer: a pick writes nothing.
        EXPECT_EQ(tab.modeOptions().isEmpty(), c.expected == FirmwareType::unknown);
        // Some known families here have no slot parameter in the record (the copter row has no
        // parameters at all), yet a write is expected. The pick depends on the family's mode
        // table, not on the slot having been reported.
        tab.pickMode(0, 0);
        h.pump();
        EXPECT_EQ(h.writes.isEmpty(), c.expected == FirmwareType::unknown);
    }
}

// The tab opens on an empty record, so the family has to be worked out again as data arrives, not
// just once at start.
TEST(ModeSettingsTab, FamilyChangesFollowTheIdentityAndALaterList) {
    Harness h;
    ModeSettingsController &tab = h.open();
    EXPECT_FALSE(tab.firmwareKnown());
    h.set("FLTMODE1", 11); // FLTMODE1 without SIMPLE: a plane
    EXPECT_EQ(tab.firmwareType(), FirmwareType::arduPlane);
    h.set("SIMPLE", 0); // the rest of the list arrives: a copter
    EXPECT_EQ(tab.firmwareType(), FirmwareType::arduCopter);
    // FLTMODE1 and SIMPLE are still in the record and would still say copter, so this shows the
    // identity overriding names that were already used.
    h.identity("ArduRover", "ArduPilot"); // the identity decides from now on
    EXPECT_EQ(tab.firmwareType(), FirmwareType::arduRover);
    EXPECT_EQ(tab.modeChannelName(), QStringLiteral("MODE_CH"));
    h.set("FLTMODE2", 1);
    EXPECT_EQ(tab.firmwareType(), FirmwareType::arduRover);
}

TEST(ModeSettingsTab, FamilyTables) {
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    struct Case {
        FirmwareType type;
        // The table sizes are pinned, so adding or removing a mode means updating the count here.
        size_t modes;
        const char *slot1;
        const char *channel;
        bool simple;
    };
    const Case cases[] = {
        {FirmwareType::arduPlane, 24, "FLTMODE1", "FLTMODE_CH", false},
        {FirmwareType::arduRover, 12, "MODE1", "MODE_CH", false},
        {FirmwareType::arduCopter, 25, "FLTMODE1", "FLTMODE_CH", true},
        {FirmwareType::px4, 14, "COM_FLTMODE1", "FLTMODE_CH", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(firmwareTypeToString(c.type).toStdString());
        EXPECT_EQ(ModeSettingsController::modeTable(c.type).size(), c.modes);
        const QStringList slotNames = ModeSettingsController::slotNames(c.type);
        // Stops the test here on a wrong size, since first() on an empty list is not allowed.
        ASSERT_EQ(slotNames.size(), 6);
        EXPECT_EQ(slotNames.first(), QLatin1String(c.slot1));
        EXPECT_EQ(ModeSettingsController::channelParameterName(c.type), QLatin1String(c.channel));
        // Every key of a table has its English text.
        for (const ModeOption &o : ModeSettingsController::modeTable(c.type))
            EXPECT_NE(AppTranslations::tr(o.key), o.key);
    }
    // The copter's own numbers past Circle (7), from its FLTMODEn documentation.
    const auto copter = ModeSettingsController::modeTable(FirmwareType::arduCopter);
    const QList<QPair<int, const char *>> numbers = {
        {9, "fc.mode.type.land"},       {11, "fc.mode.type.drift"},      {16, "fc.mode.type.pos_hold"},
        {21, "fc.mode.type.smart_rtl"}, {26, "fc.mode.type.autorotate"}, {27, "fc.mode.type.auto_rtl"},
    };
    for (const auto &[value, key] : numbers) {
        // Searches by mode number because the numbers have gaps, so a position in the table does
        // not equal the value sent to the vehicle.
        const auto it =
            std::find_if(copter.begin(), copter.end(), [&](const ModeOption &o) { return o.value == value; });
        ASSERT_NE(it, copter.end()) << value;
        EXPECT_EQ(it->key, QLatin1String(key));
    }
    EXPECT_TRUE(ModeSettingsController::modeTable(FirmwareType::unknown).empty());
}

TEST(ModeSettingsTab, SwitchPositionFromTheModeChannelEvery100Ms) {
    struct Case {
        int pwm;
        int position; // -1: none
    };
    // Pairs of neighbouring values pin both sides of each boundary: 1230 is still position 0 and
    // 1231 is position 1, up to 1749 and 1750 for positions 4 and 5. The values 0 and 65535 give
    // no position.
    const Case cases[] = {{1230, 0}, {1231, 1}, {1360, 1}, {1361, 2}, {1490, 2}, {1491, 3},  {1620, 3},
                          {1621, 4}, {1749, 4}, {1750, 5}, {2100, 5}, {0, -1},   {65535, -1}};
    Harness h;
    h.identity("ArduPlane", "ArduPilot");
    h.set("FLTMODE_CH", 8.9); // a vehicle value truncates: channel 8
    ModeSettingsController &tab = h.open();
    EXPECT_EQ(tab.modeChannel(), 8);
    EXPECT_EQ(tab.currentModeIndex(), -1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pwm);
        // Channels count from 1, so channel 8 is the last of these eight entries. The others
        // differ on purpose: reading a channel at 1500, for instance, would show position 3
        // whatever the case says.
        h.writer.setRcChannels({1500, 1500, 1000, 1500, 1000, 1000, 1000, c.pwm});
        // The pulse width follows the record at once; the position needs the poll that the next
        // line triggers.
        EXPECT_EQ(tab.modeChannelPwm(), c.pwm);
        h.clock.clock.advance(ModeSettingsController::kPollMs);
        EXPECT_EQ(tab.currentModeIndex(), c.position);
    }
    // Between two polls the position waits for the next one.
    h.writer.setRcChannels({1500, 1500, 1000, 1500, 1000, 1000, 1000, 1100});
    // The last case left the position at -1. One millisecond short of the period it must still be
    // -1, although 1100 already belongs to position 0.
    h.clock.clock.advance(ModeSettingsController::kPollMs - 1);
    EXPECT_EQ(tab.currentModeIndex(), -1);
    h.clock.clock.advance(1);
    EXPECT_EQ(tab.currentModeIndex(), 0);
    // A channel beyond the radio's list leaves the pulse width as it was.
    h.set("FLTMODE_CH", 12);
    h.writer.setRcChannels({1500, 1800});
    EXPECT_EQ(tab.modeChannelPwm(), 1100);
    // After close the poll is gone.
    tab.close();
    // Channel 2 carries 1800 in the last list, which is position 5. Staying at 0 over ten periods
    // therefore shows that no poll ran.
    h.set("FLTMODE_CH", 2);
    h.clock.clock.advance(10 * ModeSettingsController::kPollMs);
    EXPECT_EQ(tab.currentModeIndex(), 0);
}

TEST(ModeSettingsTab, SimpleMasksReadAndWritten) {
    Harness h;
    h.copter();
    // 37 is 1 + 4 + 32, that is bits 0, 2 and 5. Bit n stands for Mode n + 1.
    h.set("SIMPLE", 37);
    ModeSettingsController &tab = h.open();
    EXPECT_EQ(tab.simpleMask(), 37); // Mode 1, 3 and 6
    h.set("SIMPLE", 0);
    EXPECT_EQ(tab.simpleMask(), 0);
    // The two ticks come without a pump between them, so the second must build on the first before
    // any confirmation: 2 for bit 1, then 2 + 16 = 18. The last argument sets the SIMPLE bit; the
    // middle one, false here, leaves SUPER_SIMPLE at 0.
    tab.setSimpleMode(1, false, true); // Mode 2
    tab.setSimpleMode(4, false, true); // Mode 5
    h.pump();
    // Two ticks with two masks each make four writes. The second tick's pair sits at indexes 2 and
    // 3.
    ASSERT_EQ(h.writes.size(), 4);
    // Each tick writes both masks, SIMPLE first.
    EXPECT_EQ(h.writes.at(2), qMakePair(QStringLiteral("SIMPLE"), 18.0));
    EXPECT_EQ(h.writes.at(3), qMakePair(QStringLiteral("SUPER_SIMPLE"), 0.0));
    EXPECT_EQ(tab.getParameter(QStringLiteral("SIMPLE"))->value(), 18);

    // A mask the vehicle lacks is not written; a refused one goes back to the vehicle's value.
    Harness r;
    r.copter();
    r.refused << QStringLiteral("SUPER_SIMPLE");
    ModeSettingsController &t2 = r.open();
    t2.setSimpleMode(0, true, true);
    r.pump();
    EXPECT_EQ(t2.superSimpleMask(), 0);
    // SIMPLE was confirmed and SUPER_SIMPLE refused, so one message is due, for the refused mask.
    EXPECT_EQ(r.ui.messages(QStringLiteral("error")).size(), 1);
}

TEST(ModeSettingsTab, SaveReportsOnlyWhatTheVehicleConfirmed) {
    struct Case {
        const char *what;
        bool copter;
        QSet<QString> refused;
        QString kind;
        QString message;
    };
    const Case cases[] = {
        {"all confirmed", true, {}, QStringLiteral("success"), QStringLiteral("Simple modes settings saved")},
        {"one refused",
         true,
         {QStringLiteral("SUPER_SIMPLE")},
         QStringLiteral("error"),
         QStringLiteral("Not saved: SUPER_SIMPLE")},
        {"both refused",
         true,
         {QStringLiteral("SIMPLE"), QStringLiteral("SUPER_SIMPLE")},
         QStringLiteral("error"),
         QStringLiteral("Not saved: SIMPLE, SUPER_SIMPLE")},
        {"plane",
         false,
         {},
         QStringLiteral("info"),
         QStringLiteral("Nothing to save: this vehicle has no simple mode settings")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        if (c.copter)
            h.copter();
        else
            h.identity("ArduPlane", "ArduPilot");
        h.refused = c.refused;
        ModeSettingsController &tab = h.open();
        tab.saveAll();
        h.pump();
        // One save gives one toast, even when both masks fail; the names are joined in its
        // message.
        ASSERT_EQ(h.ui.toasts.size(), 1);
        EXPECT_EQ(h.ui.toasts.first().kind, c.kind);
        EXPECT_EQ(h.ui.toasts.first().message, c.message);
        // Refused masks are counted as well, because the adapter logs before it answers. The plane
        // has no masks in its record, so nothing is sent.
        EXPECT_EQ(h.writes.size(), c.copter ? 2 : 0);
    }
}

TEST(ModeSettingsTab, APickShowsTheNewModeOnlyOnceTheVehicleConfirmed) {
    struct Case {
        const char *what;
        bool adapter;
        bool linkUp;
        bool refuse;
        int shown;
        int sent;
    };
    const Case cases[] = {
        {"confirmed", true, true, false, 11, 1},
        {"refused", true, true, true, 5, 1},
        {"link down", true, false, false, 5, 0},
        {"no adapter", false, true, false, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without an adapter the link may be up and the pick still fails, so the two conditions
        // are covered separately.
        Harness h(c.adapter);
        h.linkUp = c.linkUp;
        h.identity("ArduPlane", "ArduPilot");
        h.set("FLTMODE3", 5);
        if (c.refuse)
            h.refused << QStringLiteral("FLTMODE3");
        ModeSettingsController &tab = h.open();
        // Slots count from 0, so slot 2 is FLTMODE3, the parameter set above to 5.
        tab.pickMode(2, 11);                          // RTL
        EXPECT_EQ(tab.slotValues().at(2).toInt(), 5); // not before the answer
        h.pump();
        EXPECT_EQ(tab.slotValues().at(2).toInt(), c.shown);
        EXPECT_EQ(h.writes.size(), c.sent);
        EXPECT_EQ(h.ui.messages(QStringLiteral("error")).size(), c.shown == 11 ? 0 : 1);
        // Slots the vehicle lacks, and numbers outside the family's table.
        EXPECT_EQ(tab.slotValues().at(5).toInt(), -1);
        tab.pickMode(0, 9); // 9 is no plane mode
        // The six slots have indexes 0 to 5, so 6 lies just past the end and must be ignored.
        tab.pickMode(6, 0);
        h.pump();
        EXPECT_EQ(h.writes.size(), c.sent);
    }
}

TEST(ModeSettingsTab, HelpLinkOpensTheBrowserOrShowsAnErrorForThreeSeconds) {
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        Harness h;
        h.copter();
        ModeSettingsController &tab = h.open();
        QList<QUrl> opened;
        // Takes the place of the real browser call while in scope, and its return value plays
        // success or failure.
        UrlOpenerUtil::ScopedOpener fake([&](const QUrl &url) {
            opened << url;
            return opens;
        });
        QList<int> durations;
        // UiUtil's instance outlives this loop turn. Declared after durations, the context is
        // destroyed first and ends the connection before the captured list goes away.
        QObject context;
        QObject::connect(&UiUtil::instance(), &UiUtil::toastRequested, &context,
                         [&](const QString &, const QString &, const QString &, int ms) { durations << ms; });
        tab.openHelp();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.first().toString(), tab.helpUrl());
        if (opens) {
            EXPECT_TRUE(h.ui.toasts.isEmpty());
            continue;
        }
        ASSERT_EQ(h.ui.toasts.size(), 1);
        EXPECT_EQ(h.ui.toasts.first().title, QStringLiteral("Error"));
        EXPECT_EQ(h.ui.toasts.first().message, QStringLiteral("Cannot open URL: ") + tab.helpUrl());
        EXPECT_EQ(durations, QList<int>{3000});
    }
}
