import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One number of the takeoff tab: label, description, and the value with its unit. Enter writes
// it (the tab checks it first); a text that is no number stays as typed, and leaving the entry
// without Enter shows the vehicle's value again. Empty while the vehicle has not reported the
// parameter.
ColumnLayout {
    id: box
    required property var tab
    required property ParamField field
    required property string label
    required property string description
    required property string unit

    spacing: 4

    Label {
        Layout.fillWidth: true
        text: box.label
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.onSurface
        elide: Text.ElideRight
    }
    Label {
        Layout.fillWidth: true
        text: box.description
        font.pixelSize: 12
        color: Theme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
    TextField {
        id: entry
        objectName: "throwField_" + box.field.id
        Layout.fillWidth: true
        enabled: box.field.present
        text: box.field.present ? box.field.text : ""
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        color: Theme.onSurface
        rightPadding: suffix.implicitWidth + 20
        background: Rectangle {
            implicitHeight: 40
            radius: Theme.buttonRadius
            color: entry.enabled ? Theme.inputFill : Theme.disabledFill
            border.width: entry.activeFocus ? 1.5 : 1
            border.color: entry.activeFocus ? Theme.primary : Theme.inputBorder
        }
        Label {
            id: suffix
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: box.unit
            font.pixelSize: 12
            color: Theme.hint
        }
        BusyIndicator {
            anchors.right: suffix.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            running: box.field.writing
            visible: running
        }
        onTextEdited: {
            box.field.editing = true
            box.field.text = text
        }
        onAccepted: box.tab.submit(box.field.id, text)
        onActiveFocusChanged: if (!activeFocus && box.field.editing && !box.field.writing) box.field.editing = false
    }
}
