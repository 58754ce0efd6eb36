import QtQuick
import QtQuick.Controls
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// Texts the vehicle (or a radio peer) sends are shown as they came: markup in them stays
// characters on screen. Each page that shows such a text gets one, and every text item found
// showing it must render plain text.
Item {
    width: 1200
    height: 800

    TestCase {
        id: test
        name: "VehicleText"
        when: windowShown
        visible: true
        width: 1200
        height: 800

        readonly property string markup: "<b>sim</b> tick & <i>markup</i> stays text"

        Component { id: rcComp; RCCalibrationView { width: 1200; height: 800 } }
        Component { id: airspeedComp; AirspeedCalibrationView { width: 1200; height: 800 } }
        Component { id: connectionComp; ConnectionSettingsView { width: 1200; height: 800 } }

        function initTestCase() { Translator.setLocaleName("en_US") }

        // Every item under root (popups' content included through extra roots) that shows a text
        // containing the markup; each must lay it out as plain text.
        function shownPlain(roots) {
            let found = 0
            const visit = function(item) {
                if (!item)
                    return
                if (item.textFormat !== undefined && typeof item.text === "string" && item.text.indexOf("<b>sim</b>") >= 0
                        && item.visible) {
                    ++found
                    compare(item.textFormat, Text.PlainText, "\"" + item.text + "\" in " + item)
                }
                const kids = item.children || []
                for (let i = 0; i < kids.length; ++i)
                    visit(kids[i])
            }
            for (let r = 0; r < roots.length; ++r)
                visit(roots[r])
            return found
        }

        function test_radio_calibration_status_line() {
            const c = CalibrationFixture.rc()
            const page = createTemporaryObject(rcComp, test, { controller: c })
            UiUtil.attachConfirmHost()
            const asked = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"confirmRequested\" }", test)
            asked.target = UiUtil
            mouseClick(findChild(page, "startButton"))
            tryCompare(asked, "count", 1)
            UiUtil.answerConfirm(asked.signalArguments[0][0], true)
            UiUtil.detachConfirmHost()
            tryCompare(c, "isCalibrating", true)
            c.closeInfoDialog()
            CalibrationFixture.setStatusText("") // the record may hold the markup from an earlier page
            CalibrationFixture.setStatusText(markup)
            const line = findChild(page, "statusLine")
            tryCompare(line, "text", markup)
            verify(shownPlain([page]) >= 1)
            c.stopCalibration()
        }

        function test_airspeed_log() {
            const c = CalibrationFixture.airspeed()
            const page = createTemporaryObject(airspeedComp, test, { controller: c })
            CalibrationFixture.setStatusText("")
            CalibrationFixture.setStatusText(markup)
            waitForRendering(page)
            const log = findChild(page, "statusLog")
            tryVerify(() => log.count >= 2)
            tryVerify(() => shownPlain([page]) >= 1, 2000, "the log row shows the text")
        }

        // A Bluetooth peer names itself: the search list and the connected line show its name.
        function test_bluetooth_peer_name() {
            LinkFixture.install()
            LinkFixture.setPorts([])
            const page = createTemporaryObject(connectionComp, test, {controller: LinkFixture.pageState()})
            tryCompare(page.pageState, "isRefreshingPorts", false)
            mouseClick(findChild(page, "bluetoothButton"))
            const dialog = findChild(page, "searchDialog")
            tryCompare(dialog, "opened", true)
            LinkFixture.addDevice(markup, 1, -50)
            tryVerify(() => page.pageState.deviceRows.count === 1)
            waitForRendering(dialog.contentItem)
            verify(shownPlain([dialog.contentItem]) >= 1)
            mouseClick(findChild(dialog.contentItem, "deviceRow"))
            tryCompare(dialog, "visible", false)
            tryCompare(findChild(page, "statusDeviceBox"), "visible", true)
            verify(shownPlain([page]) >= 2, "the status line and the device line")
            LinkFixture.uninstall()
        }
    }
}
