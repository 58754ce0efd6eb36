import QtQuick
import QtQuick.Controls.Basic
import Skyvane.Core

// A field for a number that is never negative. Typing keeps the longest leading run of digits
// with at most one point ("12.5.3" -> "12.5", "-3" -> ""). Enter submits, and so does leaving the
// field after an edit; a text that does not read as a number (empty, a lone point) submits nothing.
// While the user edits, a new `value` leaves the text alone; afterwards the field shows it, except
// that a sent value echoed back unchanged keeps the text as typed ("12" is not rewritten "12.0").
TextField {
    id: field
    property real value: 0
    property string suffix: ""
    // An edit is in progress (set by typing, cleared by a submit).
    property bool editing: false
    property real lastValue: NaN
    signal submitted(real value)

    // The shortest text that reads back as the number, with ".0" on whole numbers.
    function textOf(v) {
        if (!isFinite(v))
            return ""
        const t = String(v)
        return Number.isInteger(v) && t.indexOf("e") < 0 ? t + ".0" : t
    }
    function filtered(t) {
        const m = /^\d*\.?\d*/.exec(t)
        return m ? m[0] : ""
    }
    function showValue() {
        editing = false
        lastValue = value
        text = textOf(value)
    }
    function submit() {
        if (!enabled)
            return
        const reads = /\d/.test(text)
        const v = Number(text)
        editing = false
        if (!reads || !isFinite(v)) {
            showValue()
            return
        }
        lastValue = v
        submitted(v)
    }

    Component.onCompleted: showValue()
    onValueChanged: {
        if (!editing && value !== lastValue)
            showValue()
    }
    onTextEdited: {
        const f = filtered(text)
        if (f !== text)
            text = f
        editing = true
    }
    onAccepted: submit()
    onActiveFocusChanged: {
        if (!activeFocus && editing)
            submit()
    }

    color: enabled ? Theme.onSurface : Theme.onSurfaceVariant
    selectByMouse: true
    inputMethodHints: Qt.ImhFormattedNumbersOnly | Qt.ImhNoPredictiveText
    leftPadding: 12
    rightPadding: suffixLabel.visible ? suffixLabel.implicitWidth + 20 : 12
    background: Rectangle {
        implicitHeight: 40
        radius: Theme.buttonRadius
        color: field.enabled ? Theme.inputFill : Theme.alpha(Theme.onSurfaceVariant, 10)
        border.width: field.activeFocus ? 1.5 : 1
        border.color: field.activeFocus ? Theme.primary : Theme.inputBorder
        Label {
            id: suffixLabel
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: field.suffix.length > 0
            text: field.suffix
            color: Theme.onSurfaceVariant
        }
    }
}
