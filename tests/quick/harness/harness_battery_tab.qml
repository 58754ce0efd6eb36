import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The battery-monitoring tab over a stand-in vehicle, to look at by eye (not part of the test run).
//   DISPLAY=:45 build/default/bin/tst_quick -input tests/quick/harness/harness_battery_tab.qml
// Scenes: an analog monitor on MAVLink (4S, no reported charge), a disabled monitor, an MSP link
// after Calibrate. Prints "SHOT <name>" and saves /tmp/skyvane-battery-<locale>-<width>-<name>.png.
TestCase {
    id: harness
    name: "BatteryTabHarness"
    when: windowShown
    visible: true
    width: Screen.width
    height: Screen.height

    Rectangle { anchors.fill: parent; color: Theme.background }
    Toasts { anchors.fill: parent; z: 1000 }

    Component {
        id: tabComp
        BatteryMonitoringTab {
            width: harness.width
            height: harness.height
            controller: BatteryFixture.controller
        }
    }

    function shot(locale, name) {
        wait(300)
        console.log("SHOT " + name)
        BatteryFixture.captureScreen("/tmp/skyvane-battery-" + locale + "-" + Screen.width + "-" + name + ".png")
        wait(300)
    }

    function scene(locale, name, protocol, monitor, level, calibrate) {
        BatteryFixture.install(protocol, monitor, 15.2, 31.4, level, 4)
        Translator.setLocaleName(locale)
        const tab = createTemporaryObject(tabComp, harness)
        waitForRendering(tab)
        if (calibrate) {
            tab.controller.setMeasuredVoltage(15.0)
            tab.controller.calibrateBattery()
            BatteryFixture.settle()
        }
        waitForRendering(tab)
        shot(locale, name)
        tab.destroy()
        wait(50)
        BatteryFixture.uninstall()
    }

    function test_scenes() {
        for (const locale of ["en_US", "zh_CN"]) {
            scene(locale, "analog", "mavlink", 4, -1, false)
            scene(locale, "disabled", "mavlink", 0, 62, false)
            scene(locale, "msp", "msp", 4, 62, true)
        }
        Translator.setLocaleName("en_US")
    }
}
