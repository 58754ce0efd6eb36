import QtQuick
import QtTest
import Skyvane
import Skyvane.Core

// The parameter row: the editor it picks and what it reports when used.
TestCase {
    id: test
    name: "ParameterItem"
    when: windowShown
    visible: true
    width: 600
    height: 200

    Component {
        id: itemComp
        ParameterItem { width: 560 }
    }
    SignalSpy { id: spy; signalName: "changed" }

    function make(value, options) {
        const item = createTemporaryObject(itemComp, test, {
            parameter: { name: "OSD_W_NSAT", value: value, description: "threshold" },
            options: options
        })
        spy.clear()
        spy.target = item
        return item
    }

    function test_number_editor_for_no_or_empty_options_data() {
        return [{ tag: "none", options: undefined }, { tag: "empty", options: [] }]
    }
    function test_number_editor_for_no_or_empty_options(data) {
        const item = make(5, data.options)
        const field = findChild(item, "parameterItemField")
        verify(field.visible)
        verify(!findChild(item, "parameterItemChoice").visible)
        compare(field.text, "5")
        mouseClick(findChild(item, "parameterItemPlus"))
        compare(spy.count, 1)
        compare(spy.signalArguments[0][1], 6)
        compare(field.text, "6")
    }

    function test_typed_values_report_on_enter() {
        const item = make(5, [])
        const field = findChild(item, "parameterItemField")
        mouseClick(field)
        field.selectAll()
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Return)
        compare(spy.count, 0)
        compare(field.text, "5")
        field.selectAll()
        keyClick(Qt.Key_8)
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][1], 8)
        // A rebuild with another record value while typing keeps the typed text.
        mouseClick(field)
        field.selectAll()
        keyClick(Qt.Key_9)
        item.parameter = { name: "OSD_W_NSAT", value: 12, description: "threshold" }
        compare(field.text, "9")
    }

    function test_dropdown_with_options() {
        const item = make(7, [{ value: 0, label: "Metric" }, { value: 1, label: "Imperial" }])
        const choice = findChild(item, "parameterItemChoice")
        verify(choice.visible)
        verify(!findChild(item, "parameterItemField").visible)
        compare(choice.currentIndex, -1)
        compare(choice.displayText, "")
        choice.activated(1)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][1], 1)
        compare(choice.currentIndex, 1)
    }
}
