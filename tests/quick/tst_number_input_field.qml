import QtQuick
import QtTest
import Skyvane
import Skyvane.Core

// The numeric field of the settings tabs: what typing and pasting leave, and when it submits.
TestCase {
    id: test
    name: "NumberInputField"
    when: windowShown
    visible: true
    width: 400
    height: 200

    Component {
        id: fieldComp
        Item {
            property alias field: field
            property var sent: []
            width: 400
            height: 200
            NumberInputField {
                id: field
                width: 200
                onSubmitted: v => parent.sent.push(v)
            }
            NumberInputField { id: other; y: 60; width: 200 }
            function leave() { other.forceActiveFocus() }
        }
    }

    function typed(field, keys) {
        mouseClick(field)
        for (const k of keys)
            keyClick(k)
    }

    function test_paste_keeps_the_leading_number_data() {
        return [
            { tag: "two points", text: "12.5.3", kept: "12.5" },
            { tag: "minus", text: "-3", kept: "" },
            { tag: "letters after", text: "7.25abc", kept: "7.25" },
            { tag: "lone point", text: ".", kept: "." },
        ]
    }
    function test_paste_keeps_the_leading_number(data) {
        const host = createTemporaryObject(fieldComp, test)
        compare(host.field.filtered(data.text), data.kept)
    }

    function test_typing_a_minus_has_no_effect() {
        const host = createTemporaryObject(fieldComp, test)
        host.field.text = ""
        typed(host.field, [Qt.Key_Minus, Qt.Key_3])
        compare(host.field.text, "3")
    }

    function test_whole_values_show_a_point_zero() {
        const host = createTemporaryObject(fieldComp, test)
        compare(host.field.text, "0.0")
        host.field.value = 10.1
        compare(host.field.text, "10.1")
        host.field.value = 1
        compare(host.field.text, "1.0")
    }

    function test_enter_submits_and_the_echo_keeps_the_typed_text() {
        const host = createTemporaryObject(fieldComp, test)
        host.field.text = ""
        typed(host.field, [Qt.Key_1, Qt.Key_2])
        keyClick(Qt.Key_Return)
        compare(host.sent, [12])
        host.field.value = 12 // the controller's echo
        compare(host.field.text, "12")
    }

    function test_a_lone_point_or_an_empty_field_sends_nothing() {
        const host = createTemporaryObject(fieldComp, test)
        host.field.text = ""
        typed(host.field, [Qt.Key_Period])
        keyClick(Qt.Key_Return)
        compare(host.sent, [])
        compare(host.field.text, "0.0") // what does not read gives way to the value again
        mouseClick(host.field)
        host.field.selectAll()
        keyClick(Qt.Key_Delete)
        compare(host.field.text, "")
        keyClick(Qt.Key_Return)
        compare(host.sent, [])
    }

    function test_leaving_after_an_edit_submits() {
        const host = createTemporaryObject(fieldComp, test)
        host.field.text = ""
        typed(host.field, [Qt.Key_1, Qt.Key_1, Qt.Key_Period, Qt.Key_5])
        host.leave()
        compare(host.sent, [11.5])
        // Leaving without an edit sends nothing.
        mouseClick(host.field)
        host.leave()
        compare(host.sent, [11.5])
    }

    function test_a_new_value_while_editing_leaves_the_text() {
        const host = createTemporaryObject(fieldComp, test)
        host.field.text = ""
        typed(host.field, [Qt.Key_4])
        host.field.value = 9
        compare(host.field.text, "4")
    }

    function test_disabled_ignores_input() {
        const host = createTemporaryObject(fieldComp, test)
        host.field.enabled = false
        typed(host.field, [Qt.Key_5])
        keyClick(Qt.Key_Return)
        compare(host.field.text, "0.0")
        compare(host.sent, [])
    }
}
