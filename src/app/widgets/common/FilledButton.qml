import QtQuick
import QtQuick.Controls.Basic
import Skyvane.Core

// A filled button: primary, or error colours when `danger`; grey when disabled; a small ring in
// place of the label while `busy`.
Button {
    id: button
    property bool busy: false
    property bool danger: false

    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    font.pixelSize: 14
    font.weight: Font.Medium

    contentItem: Item {
        implicitWidth: button.busy ? 18 : label.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, 18)
        Label {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font: button.font
            color: button.enabled ? Theme.onPrimary : Theme.onSurfaceVariant
        }
        BusyIndicator {
            objectName: "busyRing"
            anchors.centerIn: parent
            width: 18
            height: 18
            padding: 0
            visible: button.busy
            running: visible
            palette.dark: Theme.onPrimary
        }
    }
    background: Rectangle {
        radius: Theme.buttonRadius
        color: !button.enabled ? Theme.disabledFill
             : button.danger ? (button.down ? Qt.darker(Theme.error, 1.15) : Theme.error)
             : (button.down ? Theme.tertiary : Theme.primary)
    }
}
