import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Skyvane
import Skyvane.Core

// A page to look at the shared widgets by eye (not part of the test run: the name does not
// start with tst_). Run under a real display:
//   DISPLAY=:98 build/bin/tst_quick -input tests/quick/harness/harness_widgets.qml
// It prints "SHOT <name>" each time a scene is ready and holds it for HOLD_MS.
TestCase {
    id: page
    name: "WidgetsHarness"
    when: windowShown
    visible: true
    width: 1024
    height: 700

    readonly property int holdMs: 2500

    Rectangle { anchors.fill: parent; color: Theme.background }

    Column {
        x: 24
        y: 24
        spacing: 16
        SectionHeader { title: I18n.t("dialog.confirm") + " / Serial"; icon: "usb" }
        Row {
            spacing: 12
            AppButton { label: "Font" }
            AppButton { label: "" }
        }
        Row {
            spacing: 8
            ModeButton { text: "Manual"; icon.name: "flight"; selected: true }
            ModeButton { text: "Fly By Wire Altitude"; icon.name: "flight_takeoff" }
            OptionButton { text: "Map"; subtitle: "Satellite"; icon.name: "map" }
            NumberOptionButton { text: "5"; subtitle: "s" }
            NumberOptionButton { text: "1234567"; subtitle: "seconds"; selected: true }
        }
    }

    Toasts { id: toasts; anchors.fill: parent; z: 100; running: false }
    ConfirmDialogHost { anchors.fill: parent }
    ValueEditorSheet { id: sheet; title: "RTSP"; value: "rtsp://192.168.0.10:554/stream"; keyboardType: FloatingTextField.Url }
    Component {
        id: tiles
        Flow {
            width: 460
            spacing: 8
            Repeater {
                model: ["Manual", "Circle", "Stabilize", "Training", "Acro", "FBWA", "FBWB", "Cruise", "Autotune", "Auto", "RTL", "Loiter", "Takeoff", "Avoid ADSB", "Guided", "QStabilize", "QHover", "QLoiter", "QLand", "QRTL", "QAutotune", "QAcro", "Thermal"]
                ModeButton { required property string modelData; required property int index; text: modelData; icon.name: "flight"; selected: index === 5 }
            }
        }
    }

    function scene(locale) {
        Translator.setLocaleName(locale)
        UiUtil.show("success", locale === "zh_CN" ? "参数已保存" : "Parameters saved")
        UiUtil.show("error", locale === "zh_CN" ? "连接失败: 超时" : "Connection failed: timeout")
        UiUtil.show("info", locale === "zh_CN" ? "请等待参数加载完成" : "Please wait for the parameters")
        UiUtil.show("warning", locale === "zh_CN" ? "电池电压低" : "Battery voltage low")
        toasts.advance(700)
        UiDialogs.showConfirmDialog(locale === "zh_CN" ? "删除航点" : "Delete waypoint",
                                    locale === "zh_CN" ? "确定删除航点 3 吗？" : "Remove waypoint 3 from the mission?")
        wait(400)
        console.log("SHOT confirm_" + locale)
        wait(holdMs)
        keyClick(Qt.Key_Escape)
        toasts.advance(5000)
    }

    function test_show() {
        scene("en_US")
        scene("zh_CN")
        Translator.setLocaleName("en_US")
        const dialog = DialogUtil.showOptionsDialog(page, tiles, "Flight mode", 500)
        sheet.units = null
        wait(400)
        console.log("SHOT options_en_US")
        wait(holdMs)
        dialog.close()
        sheet.open()
        wait(400)
        console.log("SHOT editor_en_US")
        wait(holdMs)
    }
}
