import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The calibration views follow their controllers: the hub's five cards, the accelerometer's Next
// button and pictures, and the radio page's buttons and tiles.
TestCase {
    id: test
    name: "CalibrationPages"
    when: windowShown
    visible: true
    width: 1100
    height: 700

    Component { id: hubComp; FCCalibrationPage { width: 1100; height: 700 } }
    Component { id: accelComp; AccelerometerCalibrationView { width: 1100; height: 700 } }
    Component { id: rcComp; RCCalibrationView { width: 1100; height: 700 } }

    function initTestCase() { Translator.setLocaleName("en_US") }

    function test_hub_lists_five_cards_in_order() {
        const page = createTemporaryObject(hubComp, test)
        const ids = ["accelerometer", "level", "compass", "rc", "airspeed"]
        let lastY = -1
        for (let i = 0; i < ids.length; ++i) {
            const card = findChild(page, "calibrationCard_" + ids[i])
            verify(card, ids[i])
            verify(card.visible)
            verify(card.mapToItem(page, 0, 0).y > lastY)
            lastY = card.mapToItem(page, 0, 0).y
        }
        compare(findChild(page, "calibrationCard_rc").title, "RC Calibration")
    }

    function test_accelerometer_next_follows_the_vehicle() {
        const c = CalibrationFixture.accelerometer()
        const page = createTemporaryObject(accelComp, test, { controller: c })
        verify(findChild(page, "guideView").visible)
        c.startCalibration()
        const next = findChild(page, "nextButton")
        tryCompare(findChild(page, "calibrationView"), "visible", true)
        compare(next.enabled, false)
        CalibrationFixture.setAccelCalPosition(3)
        compare(next.enabled, true)
        compare(findChild(page, "stepTitle").text, "Place the vehicle on its right side")
        const image = findChild(findChild(page, "calibrationView"), "stepImage")
        compare(image.source.toString(), "qrc:/assets/images/calibration/accel_right.svg")
        tryCompare(image, "status", Image.Ready)
        mouseClick(next)
        compare(next.enabled, false)
        CalibrationFixture.setAccelCalPosition(6)
        compare(next.text, "Complete Calibration")
        c.cancelCalibration()
        verify(findChild(page, "guideView").visible)
    }

    function test_rc_buttons_and_tiles() {
        CalibrationFixture.setParameter("RCMAP_ROLL", 3)
        CalibrationFixture.setParameter("RCMAP_THROTTLE", 3)
        const c = CalibrationFixture.rc()
        const page = createTemporaryObject(rcComp, test, { controller: c })
        const grid = findChild(page, "channelGrid")
        compare(grid.count, 16)
        compare(grid.columns, 6)
        verify(findChild(page, "startButton").visible)
        verify(!findChild(page, "stopButton").visible)
        tryVerify(() => grid.itemAtIndex(2) !== null)
        const tile = grid.itemAtIndex(2)
        compare(tile.name, "Roll (RC3)")
        CalibrationFixture.setRcChannels([1500, 1500, 1750])
        compare(tile.value, 1750)
        compare(tile.progress, 0.75)
    }
}
