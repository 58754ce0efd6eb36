import QtQuick
import QtQuick.Window
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The failsafe tab over a stand-in plane and over a vehicle that has reported nothing yet, to look
// at by eye (not part of the test run). Run under a real display of any size:
//   DISPLAY=:43 build/default/bin/tst_quick -input tests/quick/harness/harness_failsafe_tab.qml
// It prints "SHOT <name>" when a scene is ready and saves the window as
// /tmp/skyvane-failsafe-<locale>-<width>-<name>.png.
TestCase {
    id: harness
    name: "FailsafeTabHarness"
    when: windowShown
    visible: true
    width: Screen.width
    height: Screen.height

    Rectangle { anchors.fill: parent; color: Theme.background }

    Component {
        id: tabComp
        FailsafeSettingsTab {
            width: harness.width
            height: harness.height
            controller: FailsafeFixture.controller
        }
    }

    function shot(view, locale, name) {
        waitForRendering(view)
        wait(300)
        console.log("SHOT " + name)
        grabImage(harness).save("/tmp/skyvane-failsafe-" + locale + "-" + Screen.width + "-" + name + ".png")
    }

    function test_scenes() {
        for (const locale of ["en_US", "zh_CN"]) {
            FailsafeFixture.install({ FS_GCS_ENABL: 2, THR_FAILSAFE: 1, THR_FS_VALUE: 950, FS_SHORT_ACTN: 0,
                                      FS_SHORT_TIMEOUT: 1.5, FS_LONG_ACTN: 1, FS_LONG_TIMEOUT: 5,
                                      BATT_FS_LOW_ACT: 2, BATT_LOW_VOLT: 10.8, BATT_LOW_MAH: 500 })
            Translator.setLocaleName(locale) // after the stand-in vehicle, which switches to English
            let view = createTemporaryObject(tabComp, harness)
            shot(view, locale, "plane")
            view.destroy()
            wait(50)
            FailsafeFixture.install({})
            Translator.setLocaleName(locale)
            view = createTemporaryObject(tabComp, harness)
            shot(view, locale, "empty")
            view.destroy()
            wait(50)
        }
        FailsafeFixture.uninstall()
    }
}
