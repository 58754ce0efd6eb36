import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The compass page on a two-compass vehicle: what the cards show and what the controls do.
TestCase {
    id: tc
    name: "CompassPage"
    when: windowShown
    visible: true
    width: 1280
    height: 900

    Component { id: pageComp; CompassCalibrationView { width: 1280; height: 900 } }
    Component { id: hostComp; ConfirmDialogHost { width: 1280; height: 900; z: 10 } }
    SignalSpy { id: toasts; target: UiUtil; signalName: "toastRequested" }

    function init() {
        Translator.setLocaleName("en_US")
        CompassFixture.install()
    }
    // The pages of a test go before the controller they show.
    function cleanupTestCase() { CompassFixture.uninstall() }

    function makePage() {
        const page = createTemporaryObject(pageComp, tc, { controller: CompassFixture.controller })
        verify(page)
        waitForRendering(page)
        return page
    }
    function visibleChildren(root, name) {
        const found = []
        const walk = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name && c.visible)
                    found.push(c)
                walk(c)
            }
        }
        walk(root)
        return found
    }

    function test_detection_and_cards() {
        const page = makePage()
        compare(visibleChildren(page, "detectionItem").length, 2)
        verify(findChild(page, "compassSettings2").visible)
        verify(findChild(page, "compassSettings3").visible)   // COMPASS_EXTERN3 is listed
        const card1 = findChild(page, "compassSettings1")
        compare(findChild(card1, "offsetsLine").text, "X: 43, Y: 110, Z: -140")
        compare(findChild(card1, "offsetStatus").text, "Calibrated")
        compare(findChild(card1, "deviceLine").text, "Device ID: QMC5883L via I2C-1 (Addr: 0xD)")
        const card3 = findChild(page, "compassSettings3")
        verify(!findChild(card3, "detailsBox").visible)        // compass 3 not in use
        compare(findChild(page, "configurationTitle").text, "Compass configuration healthy")
        compare(findChild(page, "compassSummary").text, "Healthy compasses: 2/2")
        compare(findChild(page, "statusLine").text, "Ready to start calibration")
    }

    function test_declination_entry_writes_each_edit() {
        const page = makePage()
        const degrees = findChild(page, "declinationDegrees")
        verify(degrees && degrees.visible)
        compare(degrees.text, "-4")
        compare(findChild(page, "declinationMinutes").text, "23")
        degrees.forceActiveFocus()
        degrees.selectAll()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_2)
        CompassFixture.settle()
        fuzzyCompare(CompassFixture.lastWrite("COMPASS_DEC"), (12 + 23 / 60) * Math.PI / 180, 1e-9)
        // Automatic declination hides the entry.
        mouseClick(findChild(page, "autoDeclinationSwitch"))
        CompassFixture.settle()
        compare(CompassFixture.lastWrite("COMPASS_AUTODEC"), 1)
        verify(!findChild(page, "declinationEntry").visible)
    }

    function test_run_from_start_to_accept() {
        const page = makePage()
        const start = findChild(page, "startButton")
        verify(start.visible)
        mouseClick(start)
        CompassFixture.settle()
        compare(CompassFixture.sent("magStart"), 1)
        verify(!start.visible)
        verify(findChild(page, "cancelButton").visible)
        verify(!findChild(page, "acceptButton").visible)
        verify(findChild(page, "progressBox").visible)
        verify(findChild(page, "progressBar2").visible)
        verify(!findChild(page, "progressBar3").visible)

        CompassFixture.progress(0, 50, 2, 1)
        // The overall figure follows the bars: compass 1 at 50 %, compass 2 at 0 %.
        compare(findChild(page, "statusLine").text, "Calibration progress: 25.0%")
        CompassFixture.report(0, 4, 1, 4.2)
        CompassFixture.report(1, 4, 1, 6.8)
        tryVerify(() => findChild(page, "acceptButton").visible)
        verify(findChild(page, "resultLines").visible)
        waitForRendering(page) // the buttons below the new one have moved
        mouseClick(findChild(page, "acceptButton"))
        CompassFixture.settle()
        compare(CompassFixture.sent("magAccept"), 1)
        CompassFixture.answerRestart(false)
        verify(findChild(page, "startButton").visible)
        verify(findChild(page, "completionNotice").visible)
        compare(findChild(page, "statusLine").text, "Calibration completed")
        waitForRendering(page)
        mouseClick(findChild(page, "clearButton"))
        verify(!findChild(page, "resultLines").visible)
    }

    function test_cancel_button_ends_the_run() {
        const page = makePage()
        mouseClick(findChild(page, "startButton"))
        CompassFixture.settle()
        mouseClick(findChild(page, "cancelButton"))
        CompassFixture.settle()
        compare(CompassFixture.sent("magCancel"), 1)
        verify(findChild(page, "startButton").visible)
        compare(findChild(page, "statusLine").text, "Calibration cancelled")
        verify(!findChild(page, "progressBox").visible)
    }

    // Against the simulated vehicle over TCP: the page starts the onboard calibration, follows both
    // compasses to acceptance and ends with the restart question.
    function test_sim_run_from_the_page() {
        CompassFixture.uninstall()
        verify(CompassFixture.connectSim(0, 2000))
        tryVerify(() => CompassFixture.simReady(), 45000)
        CompassFixture.startSimController()
        const page = makePage()
        compare(visibleChildren(page, "detectionItem").length, 2)
        mouseClick(findChild(page, "startButton"))
        tryVerify(() => findChild(page, "acceptButton").visible, 20000)
        compare(findChild(page, "progressBar1").value, 100)
        compare(findChild(page, "progressBar2").value, 100)
        const host = createTemporaryObject(hostComp, tc)
        waitForRendering(page)
        mouseClick(findChild(page, "acceptButton"))
        tryVerify(() => findChild(host, "confirmOkButton") && findChild(host, "confirmOkButton").visible, 5000)
        compare(findChild(host, "confirmTitle").text, "Restart Required")
        verify(findChild(page, "completionNotice").visible)
        compare(findChild(page, "statusLine").text, "Calibration completed")
        toasts.clear()
        mouseClick(findChild(host, "confirmOkButton"))
        tryVerify(() => toasts.count > 0, 5000)
        compare(toasts.signalArguments[0][2], "Rebooting autopilot...")
        // The page goes before its controller, as the router does it.
        page.destroy()
        tryVerify(() => findChild(tc, "compassCalibrationPage") === null)
        CompassFixture.disconnectSim()
    }
}
