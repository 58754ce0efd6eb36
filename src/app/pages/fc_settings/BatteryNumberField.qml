import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A label above a NumberInputField; disabled: dimmed and read-only.
ColumnLayout {
    id: root
    property string label
    property real value: 0
    property bool active: true
    property string suffix: ""
    readonly property alias input: input
    signal submitted(real value)

    spacing: 6
    Label {
        Layout.fillWidth: true
        text: root.label
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.onSurface
        opacity: root.active ? 1 : 0.5
        elide: Text.ElideRight
    }
    NumberInputField {
        id: input
        objectName: "numberInput"
        Layout.fillWidth: true
        enabled: root.active
        value: root.value
        suffix: root.suffix
        onSubmitted: v => root.submitted(v)
    }
}
