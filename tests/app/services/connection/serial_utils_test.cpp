/*
 * Checks how serial ports are listed and labelled, first against a fake serial API whose ports and
 * errors are set up beforehand, then against the machine's own library. A log capture that lives
 * through the call collects the message explaining a failure, since the callers get only an empty
 * list or an absent entry. Calls that run in the background return futures, which must be finished
 * before their results are read.
 */
#include "services/connection/serial_connection.h"
#include "services/connection/serial_utils.h"

#include "fake_serial_port.h"
#include "support/log_capture.h"
#include "test_util.h"

#include <gtest/gtest.h>

namespace {

// A label is the port name, " - " and whichever of manufacturer and description are filled in,
// joined by one space. With no manufacturer, /dev/ttyUSB1 gives "/dev/ttyUSB1 - USB2.0-Serial";
// with neither text the port gets no entry at all.
TEST(SerialUtilsTest, LabelsNamePortsByManufacturerAndDescription) {
    testsupport::LogCapture log;
    FakeSerialApi api;
    struct Case {
        QString name;
        QString manufacturer;
        QString description;
        bool opens;
        QString label; // empty: no entry
    };
    const QList<Case> cases = {
        {"/dev/ttyUSB0", "FTDI", "FT232R USB UART", true, "/dev/ttyUSB0 - FTDI FT232R USB UART"},
        {"/dev/ttyUSB1", "", "USB2.0-Serial", true, "/dev/ttyUSB1 - USB2.0-Serial"},
        {"/dev/ttyACM0", "ArduPilot", "", true, "/dev/ttyACM0 - ArduPilot"},
        {"/dev/ttyS0", "", "", true, ""},
        {"/dev/ttyUSB2", "Silicon Labs", "CP2102", false, ""}, // busy
    };
    QStringList names;
    QList<std::shared_ptr<FakeSerialPort>> ports;
    for (const Case &c : cases) {
        ports.append(api.add(c.name, c.description, c.manufacturer));
        // This port has both texts, so its missing label can only come from the failed open.
        if (!c.opens)
            ports.last()->openErrors.append(QStringLiteral("Device or resource busy (16)"));
        names.append(c.name);
    }
    names.append(QStringLiteral("/dev/ttyGONE")); // listed a moment ago, gone now

    const QMap<QString, QString> labels = SerialUtils::getPortsDetails({{QStringLiteral("ports"), names}}, api);

    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(labels.value(c.name), c.label);
        // value() also gives an empty string for an absent key, so only contains() shows that no
        // entry was made.
        EXPECT_EQ(labels.contains(c.name), !c.label.isEmpty());
        // Every port that opened is closed again; one that did not open is left alone.
        EXPECT_EQ(ports.at(i)->closeCalls, c.opens ? 1 : 0);
    }
    EXPECT_FALSE(labels.contains(QStringLiteral("/dev/ttyGONE")));
    EXPECT_TRUE(hasLog(log, QStringLiteral("获取端口[/dev/ttyGONE]详细信息失败: Device not found")));
    EXPECT_EQ(labels.size(), 3);
}

TEST(SerialUtilsTest, ListsPortsInTheSystemsOrderAndNothingOnFailure) {
    testsupport::LogCapture log;
    FakeSerialApi api;
    api.add(QStringLiteral("/dev/ttyUSB1"));
    api.add(QStringLiteral("/dev/ttyACM0"));
    api.add(QStringLiteral("/dev/ttyS0"));
    // The ports were added out of alphabetical order, so a sorted result would fail here.
    EXPECT_EQ(SerialUtils::getSerialPorts(api), (QStringList{"/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyS0"}));

    api.listError = QStringLiteral("Permission denied (13)");
    // The three ports are still registered, so the empty list comes from the error alone.
    EXPECT_TRUE(SerialUtils::getSerialPorts(api).isEmpty());
    EXPECT_TRUE(hasLog(log, QStringLiteral("在后台获取串口列表出错: Permission denied (13)")));
}

// The real library on this machine: the listing works off the event loop, and a port that the
// system does not list is refused before anything is opened.
TEST(SerialUtilsTest, TheSystemLibraryListsOnAWorkerAndRefusesAnUnknownPort) {
    const QFuture<QStringList> listed = SerialUtils::getSerialPortsInBackground();
    ASSERT_TRUE(waitFinished(listed));
    EXPECT_EQ(listed.result(), SerialUtils::getSerialPorts());

    const QFuture<QMap<QString, QString>> labelled =
        SerialUtils::getPortsDetailsInBackground({{QStringLiteral("ports"), QStringList{"/dev/skyvane-none"}}});
    ASSERT_TRUE(waitFinished(labelled));
    EXPECT_TRUE(labelled.result().isEmpty());

    // The capture starts only now, so the message below must come from the connection attempt and
    // not from the label lookup.
    testsupport::LogCapture log;
    SerialConnection link(QStringLiteral("/dev/skyvane-none"), 115200);
    EXPECT_FALSE(link.connect().result());
    EXPECT_TRUE(hasLog(log, QStringLiteral("指定的串口不存在: /dev/skyvane-none")));
}

} // namespace
