import QtQuick
import QtQuick.Layouts
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The parameter editors bound to fields over a stand-in vehicle.
TestCase {
    id: test
    name: "ParamEditors"
    when: windowShown
    visible: true
    width: 900
    height: 900

    Component {
        id: editorsComp
        ColumnLayout {
            width: 860
            spacing: 12
            Repeater {
                model: ["throttle", "climb", "serial1", "serial2", "log", "stall", "absent"]
                delegate: ParamEditor {
                    required property string modelData
                    objectName: "editor_" + modelData
                    field: ParamFieldFixture.fields.field(modelData)
                }
            }
        }
    }

    function init() {
        Translator.setLocaleName("en_US")
        ParamFieldFixture.install()
    }
    // The fixture is replaced by the next install() (the page of a test goes after cleanup); the
    // last one goes with the test case, so its confirmation host does not outlive these tests.
    function cleanupTestCase() { ParamFieldFixture.uninstall() }

    function editors() {
        const page = createTemporaryObject(editorsComp, test)
        waitForRendering(page)
        return page
    }

    function test_number_keeps_typing_over_vehicle_reports_and_writes_on_enter() {
        const page = editors()
        const entry = findChild(findChild(page, "editor_throttle"), "paramNumber")
        compare(entry.text, "75")
        entry.forceActiveFocus()
        entry.selectAll()
        keyClick(Qt.Key_8)
        keyClick(Qt.Key_0)
        compare(entry.text, "80")
        ParamFieldFixture.report("THR_MAX", 60)
        compare(entry.text, "80")
        keyClick(Qt.Key_Return)
        ParamFieldFixture.settle()
        compare(ParamFieldFixture.lastWrite("THR_MAX"), 80)
        tryCompare(entry, "text", "80")
        ParamFieldFixture.report("THR_MAX", 65)
        compare(entry.text, "65")
    }

    function test_choice_names_the_value_or_calls_it_unknown() {
        const page = editors()
        const first = findChild(findChild(page, "editor_serial1"), "paramChoice")
        compare(first.displayText, "2: MAVLink2")
        const second = findChild(findChild(page, "editor_serial2"), "paramChoice")
        compare(second.currentIndex, -1)
        compare(second.displayText, "Unknown (120)")
        Translator.setLocaleName("zh_CN")
        compare(second.displayText, "未知 (120)")
        second.activated(0)
        ParamFieldFixture.settle()
        compare(ParamFieldFixture.lastWrite("SERIAL2_PROTOCOL"), -1)
        compare(second.displayText, "-1: None")
    }

    function test_mask_keeps_unnamed_bits() {
        const page = editors()
        const log = findChild(page, "editor_log")
        const bit1 = findChild(log, "paramBit1")
        verify(bit1.checked)
        mouseClick(bit1)
        ParamFieldFixture.settle()
        compare(ParamFieldFixture.lastWrite("LOG_BITMASK"), (1 << 20) | 0b1001)
        verify(!bit1.checked)
        mouseClick(bit1)
        ParamFieldFixture.settle()
        compare(ParamFieldFixture.lastWrite("LOG_BITMASK"), (1 << 20) | 0b1011)
        verify(bit1.checked)
    }

    function test_switch_writes_and_follows_a_refusal() {
        const page = editors()
        const stall = findChild(findChild(page, "editor_stall"), "paramSwitch")
        verify(stall.checked)
        ParamFieldFixture.refuseWrites(true)
        mouseClick(stall)
        ParamFieldFixture.settle()
        compare(ParamFieldFixture.lastWrite("STALL_PREVENTION"), 0)
        verify(stall.checked) // refused: the switch shows what the vehicle holds
        ParamFieldFixture.refuseWrites(false)
        mouseClick(stall)
        ParamFieldFixture.settle()
        verify(!stall.checked)
    }

    function test_frame_shows_description_units_and_absence() {
        const page = editors()
        const throttle = findChild(page, "editor_throttle")
        verify(findChild(throttle, "paramDescription").text.length > 0)
        compare(findChild(throttle, "paramNote").text, "percent · Range 0.0 - 100.0")
        verify(!findChild(throttle, "paramAbsent").visible)
        const absent = findChild(page, "editor_absent")
        verify(findChild(absent, "paramAbsent").visible)
        verify(!findChild(absent, "paramSwitch").enabled)
    }
}
