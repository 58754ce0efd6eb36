import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// A full-width button of the calibration panel: an icon and a label on a coloured fill.
Button {
    id: control
    property string iconName
    property color fill: Theme.primary

    implicitHeight: 46
    font.pixelSize: 15
    font.weight: Font.Medium

    contentItem: Item {
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: control.iconName; size: 20; color: Theme.onPrimary }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: Theme.onPrimary
            }
        }
    }
    background: Rectangle {
        radius: Theme.buttonRadius
        color: control.down ? Qt.darker(control.fill, 1.15) : control.fill
    }
}
