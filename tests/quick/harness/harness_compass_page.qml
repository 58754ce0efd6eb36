import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The compass page before, during and after a calibration run, to look at by eye (not part of
// the test run). Run under a real display:
//   DISPLAY=:64 build/default/bin/tst_quick -input tests/quick/harness/harness_compass_page.qml (LANG=zh_CN.UTF-8 for Chinese)
// It prints "SHOT <name>" each time a scene is ready and holds it for holdMs.
TestCase {
    id: harness
    name: "CompassPageHarness"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    readonly property int holdMs: 1000

    Component { id: pageComp; CompassCalibrationView { width: 1280; height: 800 } }
    // The shell's overlays, so the restart question and the toasts show too.
    Toasts { anchors.fill: parent; z: 1000 }
    ConfirmDialogHost { id: host; anchors.fill: parent; z: 900 }

    // Prints "SHOT <name>" and, on a real display, saves the screen as
    // /tmp/skyvane-compass-<locale>-<name>.png.
    function shot(name) {
        wait(300)
        console.log("SHOT " + name)
        CompassFixture.captureScreen("/tmp/skyvane-compass-" + Translator.localeName + "-" + name + ".png")
        wait(holdMs)
    }

    function test_scenes() {
        Translator.setLocaleName(Qt.locale().name.startsWith("zh") ? "zh_CN" : "en_US")
        CompassFixture.install()
        const page = createTemporaryObject(pageComp, harness, { controller: CompassFixture.controller })
        waitForRendering(page)
        shot("before")

        mouseClick(findChild(page, "startButton"))
        CompassFixture.settle()
        for (let p = 10; p <= 100; p += 30) {
            CompassFixture.progress(0, p, 2, 1)
            CompassFixture.progress(1, Math.min(100, p - 5), 2, 1)
        }
        CompassFixture.progress(0, 60, 3, 1)
        CompassFixture.progress(1, 45, 3, 1)
        waitForRendering(page)
        shot("during")

        CompassFixture.report(0, 4, 1, 4.2)
        CompassFixture.report(1, 4, 1, 6.8)
        waitForRendering(page)
        shot("ready-to-accept")
        mouseClick(findChild(page, "acceptButton"))
        CompassFixture.settle()
        waitForRendering(page)
        shot("restart-prompt")
        // "Restart Later", as the user would.
        const later = findChild(host, "confirmCancelButton")
        if (later)
            mouseClick(later)
        else
            CompassFixture.answerRestart(false)
        CompassFixture.settle()
        waitForRendering(page)
        shot("after")
        // The compass cards further down the left column.
        const left = findChild(page, "leftColumn").contentItem
        left.contentY = Math.max(0, left.contentHeight - left.height)
        waitForRendering(page)
        shot("after-cards")
    }
}
