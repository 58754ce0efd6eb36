/*
 * Checks the serial ports tab against a simulated vehicle, from the code tables through loading to
 * writing a choice back. A test fills the vehicle's parameter list, builds the controller from the
 * vehicle's environment, starts it, and then reads the selection through a port object and the
 * shared option lists. The vehicle must be declared before the controller, because the environment
 * points at the vehicle's telemetry service and link flag. Writes pass through the vehicle's call
 * log, so a test can compare what was sent with what the tab shows afterwards.
 */
#include "pages/fc_settings/serial_settings_controller.h"

#include "tab_vehicle.h"

#include <cmath>
#include <limits>
#include <optional>

using fctabs::Vehicle;

namespace {

// The port list is indexed from zero while callers pass the port number, so kFirstPort is
// subtracted first. The cast yields null if the entry is not a SerialPortSetting, and callers use
// the result without a check.
SerialPortSetting *port(SerialSettingsController &tab, int number) {
    return qobject_cast<SerialPortSetting *>(tab.ports().at(number - SerialSettingsController::kFirstPort));
}

// A negative index means nothing is selected and becomes an empty string, which lets the test
// tables write "" for that case.
QString label(const QVariantList &options, int index) {
    return index < 0 ? QString() : options.at(index).value<ParamOption>().label;
}

} // namespace

TEST(SerialSettingsTab, TablesHoldTheirCodesInOrder) {
    EXPECT_EQ(SerialSettingsController::baudCodes().size(), 16);
    // The integers from -1 to 49 are 51 values; without the four checked below (0, 6, 12 and 47),
    // 47 remain, which is the size expected here.
    EXPECT_EQ(SerialSettingsController::protocolCodes().size(), 47);
    EXPECT_EQ(SerialSettingsController::protocolCodes().first(), -1);
    EXPECT_EQ(SerialSettingsController::protocolCodes().last(), 49);
    for (qint64 missing : {0, 6, 12, 47})
        EXPECT_FALSE(SerialSettingsController::protocolCodes().contains(missing)) << missing;
    EXPECT_EQ(label(SerialSettingsController::baudOptions(), 15), QStringLiteral("2000000"));
}

// What a port's drop-downs select for the value the vehicle reports (none: not reported).
TEST(SerialSettingsTab, SelectionFollowsTheVehicleValue) {
    struct Case {
        const char *name;
        std::optional<double> value;
        const char *selected; // label, or "" for no selected entry
        const char *fallback; // shown without a selected entry
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are dropped before the lookup, so 57.9 selects the entry for code 57. A null
    // fallback, used for 1e300 and minus infinity, checks only that nothing is selected and leaves
    // the fallback text open.
    const Case cases[] = {
        {"SERIAL5_BAUD", 57.9, "57600", ""},
        {"SERIAL5_BAUD", 921, "921600", ""},
        {"SERIAL5_BAUD", 0, "", "Unknown (0)"},
        {"SERIAL5_BAUD", std::nullopt, "", "Unknown"},
        {"SERIAL5_BAUD", std::nan(""), "", "Unknown (0)"},
        {"SERIAL5_BAUD", 1e300, "", nullptr},
        {"SERIAL5_BAUD", -inf, "", nullptr},
        {"SERIAL5_PROTOCOL", 2, "MAVLink2", ""},
        {"SERIAL5_PROTOCOL", -1, "None", ""},
        {"SERIAL5_PROTOCOL", 47, "", "Unknown (47)"},
        {"SERIAL5_PROTOCOL", 0, "", "Unknown (0)"},
        {"SERIAL5_PROTOCOL", std::nullopt, "", "Unknown"},
    };
    for (const Case &c : cases) {
        // The -999 appears only in the trace text, to mark a value that was not reported; it is
        // never given to the vehicle.
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(QLatin1String(c.name)).arg(c.value ? *c.value : -999).toStdString());
        Vehicle v;
        // An unrelated parameter keeps the list from being empty, so the rows without a value test
        // a missing name and not a missing list.
        v.param(QStringLiteral("THR_MAX"), 75);
        if (c.value)
            v.param(QLatin1String(c.name), *c.value);
        SerialSettingsController tab(v.env());
        tab.start(false);
        SerialPortSetting *p = port(tab, 5);
        const bool baud = QLatin1String(c.name).endsWith(QLatin1String("_BAUD"));
        const int index = baud ? p->baudIndex() : p->protocolIndex();
        const QVariantList options = baud ? tab.baudOptions() : tab.protocolOptions();
        // The index is resolved through the same option list the drop-down uses, so a wrong offset
        // between codes and labels would show here as well.
        EXPECT_EQ(label(options, index), QLatin1String(c.selected));
        if (c.fallback && index < 0)
            EXPECT_EQ(baud ? p->baudFallback() : p->protocolFallback(), QLatin1String(c.fallback));
    }
}

TEST(SerialSettingsTab, KeepsEverySerialBaudAndProtocolAndRequestsNothing) {
    Vehicle v;
    v.param(QStringLiteral("SERIAL0_BAUD"), 115);
    v.param(QStringLiteral("SERIAL1_PROTOCOL"), 2);
    v.param(QStringLiteral("SERIAL1_OPTIONS"), 0);
    v.param(QStringLiteral("SERIAL8_PROTOCOL"), 5);
    SerialSettingsController tab(v.env());
    int notes = 0;
    // Connected before start, so that changes raised while the tab loads are counted together with
    // the later ones.
    QObject::connect(port(tab, 1), &SerialPortSetting::changed, [&] { ++notes; });
    tab.start(false);
    v.advance(500);
    // Half a second of clock time passes without any entry in the call log, neither a request nor
    // a write.
    EXPECT_TRUE(v.calls.isEmpty()) << v.calls.join(u' ').toStdString();
    // Of the four names reported, the two protocols and the one baud rate are kept;
    // SERIAL1_OPTIONS is left out although it belongs to a serial port.
    EXPECT_EQ(QStringList(tab.parameters().keys()).size(), 3);
    EXPECT_TRUE(tab.parameter(QStringLiteral("SERIAL0_BAUD")));
    EXPECT_TRUE(tab.parameter(QStringLiteral("SERIAL8_PROTOCOL")));
    EXPECT_FALSE(tab.parameter(QStringLiteral("SERIAL1_OPTIONS")));

    // The list grows: the card follows; after close it no longer does.
    v.param(QStringLiteral("SERIAL1_BAUD"), 57);
    EXPECT_EQ(label(tab.baudOptions(), port(tab, 1)->baudIndex()), QStringLiteral("57600"));
    EXPECT_GE(notes, 2);
    tab.close();
    v.param(QStringLiteral("SERIAL1_BAUD"), 115);
    // The vehicle's record now holds 115, but the closed tab still answers with 57, the last value
    // it took over.
    EXPECT_EQ(tab.parameter(QStringLiteral("SERIAL1_BAUD"))->value(), 57);
}

TEST(SerialSettingsTab, ChoiceIsWrittenAndShownOnceConfirmed) {
    Vehicle v;
    v.param(QStringLiteral("SERIAL2_PROTOCOL"), 2);
    v.param(QStringLiteral("SERIAL2_BAUD"), 57);
    SerialSettingsController tab(v.env());
    tab.start(false);
    SerialPortSetting *p = port(tab, 2);

    // The choose methods take a row of the drop-down and not a parameter code, so the code is
    // first turned into its position in the table.
    p->chooseProtocol(int(SerialSettingsController::protocolCodes().indexOf(5))); // GPS
    p->chooseBaud(int(SerialSettingsController::baudCodes().indexOf(57)));        // the same again
    v.settle();
    // Both choices are sent in the order they were made. Picking the baud rate already in force
    // still produces a write.
    EXPECT_EQ(v.writes(), QStringList({"set:SERIAL2_PROTOCOL=5", "set:SERIAL2_BAUD=57"}));
    EXPECT_EQ(label(tab.protocolOptions(), p->protocolIndex()), QStringLiteral("GPS"));
    EXPECT_TRUE(v.errors().isEmpty()) << v.errors().join(u'|').toStdString();
    // The protocol takes effect after a restart of the flight controller; the baud rate too
    // when its documentation says so.
    EXPECT_TRUE(v.ui.messages(QStringLiteral("info"))
                    .contains(QStringLiteral("SERIAL2_PROTOCOL takes effect after the flight controller restarts")));
}

// A write that does not happen shows the tab's toast and leaves the selection as it was.
TEST(SerialSettingsTab, FailedChoiceShowsTheErrorAndKeepsTheSelection) {
    struct Case {
        const char *what;
        const char *protocol;
        const char *name;
        bool linkUp;
        const char *toastPart;
        bool sent;
    };
    // Each row stops the write at a different point: the vehicle's refusal, the link, the name
    // lookup and the protocol adapter. Only the first gets as far as the vehicle's log, hence the
    // single true in the last column.
    const Case cases[] = {
        {"vehicle refuses", "mavlink", "SERIAL3_PROTOCOL", true, "refused SERIAL3_PROTOCOL", true},
        {"link down", "mavlink", "SERIAL3_PROTOCOL", false, "not connected", false},
        {"name the vehicle lacks", "mavlink", "SERIAL7_PROTOCOL", true, "no such parameter", false},
        {"crsf link", "crsf", "SERIAL3_PROTOCOL", true, "UnimplementedError", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Vehicle v{QLatin1String(c.protocol)};
        v.param(QStringLiteral("SERIAL3_PROTOCOL"), 5);
        // This refusal matters only where the write gets through to the simulated vehicle; the
        // other rows fail earlier or use another adapter.
        v.failing.insert(QStringLiteral("SERIAL3_PROTOCOL"));
        v.linkUp = c.linkUp;
        SerialSettingsController tab(v.env());
        tab.start(false);
        const int before = port(tab, 3)->protocolIndex();

        // Called directly with a parameter name and a code, since the third row needs a name that
        // is not in the vehicle's list.
        QFuture<void> write = tab.updateParameter(QLatin1String(c.name), 2);
        v.settle();
        ASSERT_TRUE(write.isFinished());
        // Either ending is accepted: a cancelled future or one that carries a write error reason.
        EXPECT_TRUE(write.isCanceled() || ParamWriteError::reasonOf(write).has_value());
        EXPECT_EQ(port(tab, 3)->protocolIndex(), before);
        EXPECT_EQ(v.writes().size(), c.sent ? 1 : 0);
        // An assertion that ends the test, because the lines below read the first toast and need
        // one to exist.
        ASSERT_EQ(v.errors().size(), 1);
        EXPECT_TRUE(v.errors().first().startsWith(QStringLiteral("Failed to update parameter: ")));
        EXPECT_TRUE(v.errors().first().contains(QLatin1String(c.toastPart))) << v.errors().first().toStdString();
    }
}
