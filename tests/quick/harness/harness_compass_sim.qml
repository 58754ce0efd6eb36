import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The compass page on a live link to the simulated vehicle (skyvane-sim over TCP on 127.0.0.1),
// before, during and after a calibration run, to look at by eye (not part of the test run):
//   DISPLAY=:64 build/default/bin/tst_quick -input tests/quick/harness/harness_compass_sim.qml
// (LANG=zh_CN.UTF-8 for Chinese). Shots go to /tmp/skyvane-compass-sim-<locale>-<name>.png.
TestCase {
    id: harness
    name: "CompassSimHarness"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component { id: pageComp; CompassCalibrationView { width: 1280; height: 800 } }
    Toasts { anchors.fill: parent; z: 1000 }
    ConfirmDialogHost { id: host; anchors.fill: parent; z: 900 }

    function shot(name) {
        wait(300)
        console.log("SHOT " + name)
        CompassFixture.captureScreen("/tmp/skyvane-compass-sim-" + Translator.localeName + "-" + name + ".png")
    }

    function test_scenes() {
        Translator.setLocaleName(Qt.locale().name.startsWith("zh") ? "zh_CN" : "en_US")
        verify(CompassFixture.connectSim(0, 12000))
        tryVerify(() => CompassFixture.simReady(), 45000)
        CompassFixture.startSimController()
        const page = createTemporaryObject(pageComp, harness, { controller: CompassFixture.controller })
        waitForRendering(page)
        shot("before")
        mouseClick(findChild(page, "startButton"))
        tryVerify(() => findChild(page, "progressBar1").value >= 40 && findChild(page, "progressBar1").value < 90, 20000)
        shot("during")
        tryVerify(() => findChild(page, "acceptButton").visible, 30000)
        waitForRendering(page)
        shot("ready-to-accept")
        mouseClick(findChild(page, "acceptButton"))
        tryVerify(() => findChild(host, "confirmCancelButton") && findChild(host, "confirmCancelButton").visible, 5000)
        shot("restart-prompt")
        mouseClick(findChild(host, "confirmCancelButton"))
        wait(500)
        shot("after")
        CompassFixture.disconnectSim()
    }
}
