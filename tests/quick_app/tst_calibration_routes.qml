import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// Calibration through the application itself: the real route table and services, the hub and
// the pages the router opens (each handed its controller), clicked like a user would, against the
// simulated vehicle over TCP. The vehicle leads the six accelerometer positions, confirms the level
// trim and holds the radio ranges written to it.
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
        function onToastRequested(kind, title, message, durationMs) { shell.toastsSeen.push(message) }
    }

    // The controllers' enumerations (their keys are lower-case, which QML cannot name).
    readonly property int levelConfirmed: 1
    readonly property int rcCalibrating: 2
    readonly property int rcSettingTrim: 3
    readonly property int rcCompleted: 4

    TestCase {
        name: "CalibrationThroughTheApp"
        when: windowShown

        function initTestCase() {
            Translator.setLocaleName("en_US")
            verify(AppSim.initApplication())
            Router.offAllNamed("/home")
            tryCompare(nav, "busy", false)
            verify(AppSim.connectSim(["--rc-sweep", "4"]))
            tryVerify(() => AppSim.vehicleReady(), 45000)
        }

        function cleanupTestCase() { AppSim.disconnectSim() }

        function cleanup() {
            while (Router.depth > 1)
                Router.back()
            tryCompare(nav, "depth", 1)
            shell.toastsSeen = []
        }

        // Opens the hub, then the page behind one of its cards by clicking it.
        function openFromHub(card, viewName) {
            verify(Router.toNamed("/fc_calibration"))
            tryCompare(nav, "busy", false)
            const hub = nav.currentItem
            compare(hub.objectName, "fcCalibrationPage")
            mouseClick(findChild(hub, "calibrationCard_" + card))
            tryVerify(() => nav.currentItem !== hub && !nav.busy)
            const page = nav.currentItem
            compare(page.objectName, viewName)
            verify(page.controller !== null)
            return page
        }

        function answerQuestion(yes) {
            tryVerify(() => host.current !== null, 5000)
            const button = findChild(host.current, yes ? "confirmOkButton" : "confirmCancelButton")
            tryVerify(() => button.visible)
            mouseClick(button)
            tryVerify(() => host.current === null)
        }

        function test_accelerometer_six_positions_then_restart() {
            const page = openFromHub("accelerometer", "accelerometerCalibrationView")
            mouseClick(findChild(page, "startButton"))
            tryVerify(() => findChild(page, "calibrationView").visible, 5000)
            const next = findChild(page, "nextButton")
            for (let p = 1; p <= 6; ++p) {
                tryVerify(() => page.controller.currentPosition === p && next.enabled, 10000, "position " + p)
                compare(findChild(page, "stepProgress").value, p)
                mouseClick(next)
            }
            tryVerify(() => findChild(page, "successView").visible, 10000)
            compare(page.controller.currentPosition, 6)
            answerQuestion(true) // restart now
            tryVerify(() => shell.toastsSeen.indexOf("Rebooting autopilot...") >= 0, 5000, shell.toastsSeen.join(" | "))
            mouseClick(findChild(page, "doneButton"))
            tryCompare(Router, "currentRoute", "/fc_calibration")
        }

        function test_level_is_confirmed_by_the_vehicle() {
            const page = openFromHub("level", "levelCalibrationView")
            mouseClick(findChild(page, "startButton"))
            tryVerify(() => findChild(page, "successView").visible, 10000)
            compare(page.controller.outcome, shell.levelConfirmed)
            compare(page.controller.roll, 0.45)
            compare(page.controller.pitch, -1.2)
            verify(!findChild(page, "unconfirmedNote").visible)
            mouseClick(findChild(page, "doneButton"))
            tryCompare(Router, "currentRoute", "/fc_calibration")
        }

        function test_radio_ranges_are_written_and_held() {
            const page = openFromHub("rc", "rcCalibrationView")
            mouseClick(findChild(page, "startButton"))
            answerQuestion(true) // the warning
            const info = findChild(page, "infoDialog")
            tryVerify(() => info.opened, 5000)
            mouseClick(findChild(page, "infoOkButton"))
            tryVerify(() => !info.visible)
            tryCompare(page.controller, "currentStep", shell.rcCalibrating)
            // The first four sticks sweep end to end; wait until each tile saw both ends.
            const swept = () => {
                for (let i = 0; i < 4; ++i) {
                    const tile = findChild(page, "channelTile_" + i)
                    if (!tile || tile.minimum > 1100 || tile.maximum < 1900)
                        return false
                }
                return true
            }
            tryVerify(swept, 10000)
            mouseClick(findChild(page, "completeButton"))
            tryVerify(() => info.opened, 5000)
            mouseClick(findChild(page, "infoOkButton"))
            tryVerify(() => page.controller.currentStep !== shell.rcSettingTrim, 30000)
            compare(page.controller.currentStep, shell.rcCompleted, page.controller.statusMessage)
            for (let n = 1; n <= 4; ++n) {
                const tile = findChild(page, "channelTile_" + (n - 1))
                tryVerify(() => AppSim.parameter("RC" + n + "_MIN") === tile.minimum, 5000, "RC" + n + "_MIN")
                compare(AppSim.parameter("RC" + n + "_MAX"), tile.maximum)
                compare(AppSim.parameter("RC" + n + "_TRIM"), tile.trim)
                verify(AppSim.parameter("RC" + n + "_MIN") < 1100)
                verify(AppSim.parameter("RC" + n + "_MAX") > 1900)
            }
            compare(AppSim.parameter("RC5_MIN"), 1000) // did not move: the vehicle's value stays
        }
    }
}
