import QtQuick
import QtQuick.Controls.Basic
import Skyvane.Core
import Skyvane

// The small raised edit button: always the edit icon, then the label when there is one.
// The inherited icon group is accepted and never drawn. Callers react with onClicked.
Button {
    id: control
    property string label

    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            objectName: "appButtonContent"
            anchors.centerIn: parent
            spacing: 8 // a hidden label takes no gap
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "edit"
                size: 18
                color: Theme.onPrimary
            }
            Label {
                objectName: "appButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                visible: control.label.length > 0
                text: control.label
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.onPrimary
            }
        }
    }

    background: Rectangle {
        radius: 8
        color: control.down ? Qt.darker(Theme.editFill, 1.15) : Theme.editFill
    }
}
