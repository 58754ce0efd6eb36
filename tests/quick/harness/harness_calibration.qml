import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The calibration hub and pages in their states, to look at by eye (not part of the test run):
//   DISPLAY=:63 build/default/bin/tst_quick -input tests/quick/harness/harness_calibration.qml (LANG=zh_CN.UTF-8 for Chinese)
// It prints "SHOT <name>" each time a scene is ready and holds it for holdMs.
TestCase {
    id: harness
    name: "CalibrationHarness"
    when: windowShown
    visible: true
    width: 1200
    height: 740

    readonly property int holdMs: 2500

    Component { id: hubComp; FCCalibrationPage { width: 1200; height: 740 } }
    Component { id: accelComp; AccelerometerCalibrationView { width: 1200; height: 740 } }
    Component { id: levelComp; LevelCalibrationView { width: 1200; height: 740 } }
    Component { id: airspeedComp; AirspeedCalibrationView { width: 1200; height: 740 } }
    Component { id: rcComp; RCCalibrationView { width: 1200; height: 740 } }

    function shot(page, name) {
        waitForRendering(page)
        wait(300)
        console.log("SHOT " + name)
        wait(holdMs)
    }

    function test_scenes() {
        Translator.setLocaleName(Qt.locale().name.startsWith("zh") ? "zh_CN" : "en_US")

        let page = createTemporaryObject(hubComp, harness)
        shot(page, "hub")
        page.destroy()

        let c = CalibrationFixture.accelerometer()
        page = createTemporaryObject(accelComp, harness, { controller: c })
        shot(page, "accel-guide")
        c.startCalibration()
        shot(page, "accel-waiting")
        CalibrationFixture.setAccelCalPosition(2)
        shot(page, "accel-left-ready")
        CalibrationFixture.setAccelCalPosition(6)
        shot(page, "accel-back-ready")
        CalibrationFixture.setStatusText("Calibration successful")
        shot(page, "accel-success-prompt")
        host.current.answer(false)
        shot(page, "accel-success")
        page.destroy()

        c = CalibrationFixture.level()
        page = createTemporaryObject(levelComp, harness, { controller: c })
        shot(page, "level-guide")
        c.startCalibration()
        shot(page, "level-waiting")
        CalibrationFixture.setStatusText("Trim OK: roll=0.45 pitch=-1.20 yaw=0.00")
        shot(page, "level-success")
        page.destroy()

        c = CalibrationFixture.airspeed()
        page = createTemporaryObject(airspeedComp, harness, { controller: c })
        CalibrationFixture.setSpeeds(43.2, 38.5)
        shot(page, "airspeed-idle")
        c.startCalibration()
        CalibrationFixture.setStatusText("Airspeed 1 calibrated")
        shot(page, "airspeed-running")
        c.completeCalibration()
        shot(page, "airspeed-finished")
        page.destroy()

        CalibrationFixture.setParameter("RCMAP_ROLL", 1)
        CalibrationFixture.setParameter("RC5_REVERSED", 1)
        c = CalibrationFixture.rc()
        page = createTemporaryObject(rcComp, harness, { controller: c })
        CalibrationFixture.setRcChannels([1500, 1500, 1000, 1500, 1200, 1800, 1500, 1500])
        shot(page, "rc-idle")
        c.startCalibration()
        wait(200)
        shot(page, "rc-warning")
        host.current.answer(true)
        shot(page, "rc-instructions")
        c.closeInfoDialog()
        CalibrationFixture.setRcChannels([1050, 1080, 1000, 1100, 1000, 1000, 1500, 1500])
        CalibrationFixture.setRcChannels([1950, 1900, 2000, 1920, 2000, 2000, 1500, 1500])
        CalibrationFixture.setRcChannels([1520, 1490, 1010, 1500, 1500, 1500, 1500, 1500])
        shot(page, "rc-calibrating")
        c.completeCalibration()
        c.closeInfoDialog()
        wait(500)
        shot(page, "rc-completed")
        page.destroy()
    }

    ConfirmDialogHost { id: host; anchors.fill: parent; z: 10 }
}
