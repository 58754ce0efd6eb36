import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The flight-controller settings page through the application itself: the real route table and
// services against the simulated vehicle over TCP (which refuses writes of THR_MAX). A number typed
// into the basic tab reaches the vehicle and comes back as its value; a refused write keeps the
// old value on screen with an error toast; the orientation says it needs a reboot.
Item {
    id: shell
    width: 1280
    height: 800

    RouteNavigator {
        id: nav
        anchors.fill: parent
        router: Router
    }
    Toasts { anchors.fill: parent; z: 1000 }
    ConfirmDialogHost { id: host; anchors.fill: parent }

    property var toastsSeen: []
    Connections {
        target: UiUtil
        function onToastRequested(kind, title, message, durationMs) { shell.toastsSeen.push(kind + ": " + message) }
    }

    TestCase {
        name: "FcSettingsThroughTheApp"
        when: windowShown

        function initTestCase() {
            Translator.setLocaleName("en_US")
            verify(AppSim.initApplication())
            Router.offAllNamed("/home")
            tryCompare(nav, "busy", false)
            // One vehicle for every case: it refuses writes of the throttle limit.
            verify(AppSim.connectSim(["--read-only-param", "THR_MAX"]))
            tryVerify(() => AppSim.vehicleReady(), 45000)
        }

        function cleanupTestCase() { AppSim.disconnectSim() }

        function cleanup() {
            while (Router.depth > 1)
                Router.back()
            tryCompare(nav, "depth", 1)
            shell.toastsSeen = []
        }

        function openPage() {
            verify(Router.toNamed("/fc_settings"))
            tryVerify(() => !nav.busy && nav.currentItem.objectName === "fcSettingsView")
            const page = nav.currentItem
            const tab = findChild(page, "basicSettingsTab")
            verify(tab !== null)
            tryVerify(() => tab.controller.loaded, 5000)
            return page
        }

        // Types `text` into the number entry of `id` and presses Enter.
        function enter(page, id, text) {
            const entry = findChild(findChild(page, "basicItem_" + id), "basicNumber")
            verify(entry.visible)
            entry.forceActiveFocus()
            entry.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const c of text)
                keyClick(c)
            keyClick(Qt.Key_Return)
            return entry
        }

        function test_the_navigation_shows_each_tab_and_the_exit_closes_the_page() {
            const page = openPage()
            const ids = ["basic", "serial", "servo", "mode", "failsafe", "throw", "battery", "osd"]
            for (let i = ids.length - 1; i >= 0; --i) {
                mouseClick(findChild(page, "fcSettingsTab_" + ids[i]))
                compare(page.controller.selectedTab, i)
                const view = findChild(page, "fcSettingsTabView_" + ids[i])
                if (i === ids.length - 1)
                    verify(view.opacity < 1) // fading in
                tryCompare(view, "opacity", 1)
                verify(view.item !== null)
                compare(view.item.objectName === "fcTabPlaceholder", page.controller.tab(i) === null, ids[i])
                if (i < ids.length - 1)
                    tryCompare(findChild(page, "fcSettingsTabView_" + ids[i + 1]), "visible", false)
            }
            mouseClick(findChild(page, "backButton"))
            tryCompare(nav, "depth", 1)
            compare(Router.currentRoute, "/home")
            const again = openPage()
            compare(again.controller.selectedTab, 0)
        }

        function test_a_return_altitude_reaches_the_vehicle() {
            const page = openPage()
            const entry = findChild(findChild(page, "basicItem_RTL_ALTITUDE"), "basicNumber")
            const before = AppSim.parameter("RTL_ALTITUDE")
            compare(entry.text, before.toFixed(1))
            const target = before === 120 ? 130 : 120
            enter(page, "RTL_ALTITUDE", String(target))
            tryVerify(() => AppSim.parameter("RTL_ALTITUDE") === target, 10000)
            tryCompare(entry, "text", target.toFixed(1), 5000)
            // Left and opened again, the page shows the vehicle's value.
            mouseClick(findChild(page, "backButton"))
            tryCompare(nav, "depth", 1)
            const again = openPage()
            compare(findChild(findChild(again, "basicItem_RTL_ALTITUDE"), "basicNumber").text, target.toFixed(1))
            compare(shell.toastsSeen.filter(t => t.startsWith("error")).length, 0, shell.toastsSeen.join(" | "))
        }

        function test_the_orientation_says_it_needs_a_reboot() {
            const page = openPage()
            const tab = findChild(page, "basicSettingsTab")
            tab.controller.chooseOrientation(2)
            tryVerify(() => AppSim.parameter("AHRS_ORIENTATION") === 2, 10000)
            tryVerify(() => shell.toastsSeen.some(t => t.startsWith("info") && t.indexOf("AHRS_ORIENTATION") >= 0), 5000,
                      shell.toastsSeen.join(" | "))
            tryCompare(findChild(page, "basicOrientation"), "currentIndex", 2)
            tab.controller.chooseOrientation(0)
            tryVerify(() => AppSim.parameter("AHRS_ORIENTATION") === 0, 10000)
        }

        function test_a_refused_write_shows_the_failure_and_keeps_the_old_value() {
            const page = openPage()
            const before = AppSim.parameter("THR_MAX")
            const entry = enter(page, "THR_MAX", "55")
            tryVerify(() => shell.toastsSeen.some(t => t.startsWith("error")), 15000)
            compare(AppSim.parameter("THR_MAX"), before)
            tryCompare(entry, "text", before.toFixed(1), 5000)
        }

        // A pulse entry the tab refuses (outside 500..2500 us) goes back to the vehicle's value.
        function test_a_refused_servo_pulse_shows_the_vehicles_value_again() {
            const page = openPage()
            mouseClick(findChild(page, "fcSettingsTab_servo"))
            const view = findChild(page, "fcSettingsTabView_servo")
            tryCompare(view, "opacity", 1)
            const card = findChild(view, "servoCard1")
            verify(card !== null)
            const entry = findChild(card, "servoNumber" + ServoOutput.Max)
            const before = AppSim.parameter("SERVO1_MAX")
            tryCompare(entry, "text", String(before), 5000)
            entry.forceActiveFocus()
            entry.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const c of "2501")
                keyClick(c)
            keyClick(Qt.Key_Return)
            tryVerify(() => shell.toastsSeen.some(t => t.startsWith("error") && t.indexOf("SERVO1_MAX") >= 0), 5000,
                      shell.toastsSeen.join(" | "))
            compare(entry.text, String(before))
            compare(AppSim.parameter("SERVO1_MAX"), before)
        }
    }
}
