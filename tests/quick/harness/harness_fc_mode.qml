import QtQuick
import QtQuick.Window
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The flight modes tab (plane with the switch in position 5, copter, firmware not known), to look
// at by eye (not part of the test run); the tab fills what the settings page leaves it (the window
// less the 220 px navigation column):
//   DISPLAY=:44 build/default/bin/tst_quick -input tests/quick/harness/harness_fc_mode.qml (LANG=zh_CN.UTF-8 for Chinese)
// It prints "SHOT <name>" each time a scene is ready and holds it for holdMs.
TestCase {
    id: harness
    name: "FcModeHarness"
    when: windowShown
    visible: true
    width: Screen.width - 60
    height: Screen.height - 60

    readonly property int holdMs: 2500

    Rectangle { anchors.fill: parent; color: Theme.background }
    Component {
        id: tabComp
        ModeSettingsTab {
            x: 220
            width: harness.width - 220
            height: harness.height
            controller: ModeFixture.controller
        }
    }

    function shot(page, name) {
        waitForRendering(page)
        wait(300)
        console.log("SHOT " + name)
        wait(holdMs)
    }

    function test_scenes() {
        Translator.setLocaleName(Qt.locale().name.startsWith("zh") ? "zh_CN" : "en_US")
        for (const kind of ["plane", "copter", "unknown"]) {
            ModeFixture.install(kind)
            ModeFixture.setRc(kind === "plane" ? 8 : 5, 1700)
            ModeFixture.advance(100)
            const page = createTemporaryObject(tabComp, harness)
            shot(page, kind)
            page.destroy()
        }
        ModeFixture.uninstall()
    }
}
