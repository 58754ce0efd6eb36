import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The connection page's search dialog and a Bluetooth link, to look at by eye (not part of the test
// run). Run under a real display:
//   DISPLAY=:97 build/bin/tst_quick -input tests/quick/harness/harness_connection_page.qml
// It prints "SHOT <name>" each time a scene is ready and holds it for holdMs.
TestCase {
    id: harness
    name: "ConnectionPageHarness"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    readonly property int holdMs: 2500

    Component { id: pageComp; ConnectionSettingsView { width: 1280; height: 800 } }
    Component { id: usbComp; UsbTestView { width: 1280; height: 800 } }

    function shot(name) {
        console.log("SHOT " + name)
        wait(holdMs)
    }

    function test_scenes() {
        Translator.setLocaleName(Qt.application.arguments.indexOf("zh") >= 0 ? "zh_CN" : "en_US")
        LinkFixture.install()
        LinkFixture.setPorts(["/dev/ttyUSB0", "/dev/ttyACM0"])
        LinkFixture.holdConnects(true)
        const page = createTemporaryObject(pageComp, harness, {controller: LinkFixture.pageState()})
        tryCompare(page.pageState, "isRefreshingPorts", false)
        page.pageState.pressBluetoothButton()
        LinkFixture.addDevice("Telemetry Bridge", 1, -48)
        LinkFixture.addDevice("Radio 915", 2, -65)
        LinkFixture.addDevice("Far Beacon", 3, -88)
        waitForRendering(page)
        shot("dialog")
        mouseClick(findChild(findChild(page, "searchDialog").contentItem, "deviceRow"))
        waitForRendering(page)
        shot("dialog-connecting")
        LinkFixture.answerConnect(true)
        tryCompare(page.pageState, "isConnecting", false)
        waitForRendering(page)
        shot("bluetooth-linked")
        LinkFixture.uninstall()
        page.destroy()
        const usb = createTemporaryObject(usbComp, harness)
        tryVerify(() => usb.pageState.errorMessage.length > 0)
        waitForRendering(usb)
        shot("usb-no-handler")
    }
}
