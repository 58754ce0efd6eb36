import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The parameter editors over a stand-in vehicle, to look at by eye (not part of the test run).
// Run under a real display of any size:
//   DISPLAY=:47 build/default/bin/tst_quick -input tests/quick/harness/harness_param_editors.qml (English, then Chinese)
// It prints "SHOT <name>" when a scene is ready and saves the screen as
// /tmp/skyvane-params-<locale>-<width>-<name>.png.
TestCase {
    id: harness
    name: "ParamEditorsHarness"
    when: windowShown
    visible: true
    width: Screen.width - 120
    height: Screen.height - 120

    Rectangle { anchors.fill: parent; color: Theme.background }
    Toasts { anchors.fill: parent; z: 1000 }

    Component {
        id: pageComp
        ScrollView {
            id: scroll
            width: harness.width
            height: harness.height
            contentWidth: availableWidth
            ColumnLayout {
                width: scroll.availableWidth - 40
                x: 20
                spacing: 16
                Label { text: "Parameters"; font.pixelSize: 20; color: Theme.onSurface; Layout.topMargin: 16 }
                Repeater {
                    model: ["throttle", "climb", "serial1", "serial2", "log", "stall", "absent"]
                    delegate: Rectangle {
                        required property string modelData
                        Layout.fillWidth: true
                        implicitHeight: editor.implicitHeight + 24
                        radius: 8
                        color: Theme.surface
                        border.color: Theme.divider
                        ParamEditor {
                            id: editor
                            x: 12; y: 12
                            width: parent.width - 24
                            field: ParamFieldFixture.fields.field(modelData)
                            columns: harness.width > 1200 ? 3 : 2
                        }
                    }
                }
            }
        }
    }

    function shot(locale, name) {
        wait(300)
        console.log("SHOT " + name)
        ParamFieldFixture.captureScreen("/tmp/skyvane-params-" + locale + "-" + Screen.width + "-" + name + ".png")
        wait(500)
    }

    function test_scenes() {
        for (const locale of ["en_US", "zh_CN"]) {
            ParamFieldFixture.install()
            Translator.setLocaleName(locale)
            const page = createTemporaryObject(pageComp, harness)
            waitForRendering(page)
            shot(locale, "editors")
            ParamFieldFixture.refuseWrites(true)
            mouseClick(findChild(page, "paramSwitch"))
            ParamFieldFixture.settle()
            waitForRendering(page)
            shot(locale, "refused")
            page.destroy()
            wait(50)
        }
    }
}
