import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The battery-monitoring tab over its controller: tile texts and colours, the editors a monitor
// type allows, and an entry reaching the controller.
TestCase {
    id: test
    name: "BatteryTab"
    when: windowShown
    visible: true
    width: 1000
    height: 900

    Component {
        id: tabComp
        BatteryMonitoringTab {
            width: 1000
            height: 900
            controller: BatteryFixture.controller
        }
    }

    function init() { Translator.setLocaleName("en_US") }
    // The tabs of a test go after cleanup(); the next install() (or the last) drops the controller.
    function cleanupTestCase() { BatteryFixture.uninstall() }

    function open(monitor, volts, amps, level, cells) {
        BatteryFixture.install("mavlink", monitor, volts, amps, level, cells)
        const tab = createTemporaryObject(tabComp, test)
        waitForRendering(tab)
        return tab
    }
    function tileValue(tab, name) { return findChild(findChild(tab, name), "tileValue") }

    function test_tiles_data() {
        return [
            { tag: "4S estimated", volts: 16.0, amps: 30, level: -1, cells: 4, voltage: "16.00V", current: "30.0A",
              charge: "80%", voltageColor: Theme.success, currentColor: Theme.primary, chargeColor: Theme.success },
            { tag: "3S low, reported", volts: 10.5, amps: 30.1, level: 19, cells: 3, voltage: "10.50V", current: "30.1A",
              charge: "19%", voltageColor: Theme.warning, currentColor: Theme.warning, chargeColor: Theme.error },
            { tag: "4S empty", volts: 12.6, amps: 50.1, level: -1, cells: 4, voltage: "12.60V", current: "50.1A",
              charge: "0%", voltageColor: Theme.error, currentColor: Theme.error, chargeColor: Theme.error },
        ]
    }
    function test_tiles(data) {
        const tab = open(4, data.volts, data.amps, data.level, data.cells)
        compare(tileValue(tab, "voltageTile").text, data.voltage)
        compare(tileValue(tab, "currentTile").text, data.current)
        compare(tileValue(tab, "chargeTile").text, data.charge)
        compare(String(tileValue(tab, "voltageTile").color), String(data.voltageColor))
        compare(String(tileValue(tab, "currentTile").color), String(data.currentColor))
        compare(String(tileValue(tab, "chargeTile").color), String(data.chargeColor))
        compare(tileValue(tab, "capacityTile").text, "3300mAh")
    }

    function test_a_disabled_monitor_greys_the_hardware_editors() {
        const tab = open(0, 12, 1, -1, 3)
        const board = findChild(findChild(tab, "hwVersion"), "choice")
        verify(!board.enabled)
        compare(board.displayText, "")
        verify(!findChild(findChild(tab, "voltMult"), "numberInput").enabled)
        verify(!findChild(findChild(tab, "ampPerVolt"), "numberInput").enabled)
        compare(findChild(findChild(tab, "monitorType"), "choice").displayText, "Disabled")
    }

    function test_analog_monitor_shows_its_board_and_scaling() {
        const tab = open(4, 12, 1, -1, 3)
        compare(findChild(findChild(tab, "hwVersion"), "choice").displayText, "2: APM2.5")
        compare(findChild(findChild(tab, "sensorType"), "choice").displayText, "0: Custom/Other")
        const mult = findChild(findChild(tab, "voltMult"), "numberInput")
        verify(mult.enabled)
        compare(mult.text, "10.1")
    }

    function test_an_entry_reaches_the_controller() {
        const tab = open(4, 12, 1, -1, 3)
        const mult = findChild(findChild(tab, "voltMult"), "numberInput")
        mouseClick(mult)
        mult.selectAll()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_Return)
        BatteryFixture.settle()
        compare(BatteryFixture.lastWrite("BATT_VOLT_MULT"), 11)
        compare(mult.text, "11")
    }
}
