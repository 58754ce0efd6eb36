import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The heading of a page section: the icon in a tinted rounded box, then the title.
Item {
    id: root
    property string title
    property string icon

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 4 // bottom margin

    Row {
        id: row
        spacing: 12

        Rectangle {
            objectName: "sectionIconBox"
            width: 36
            height: 36
            radius: 8
            color: Theme.alpha(Theme.primary, 10)
            AppIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 20
                color: Theme.primary
            }
        }

        Label {
            objectName: "sectionTitle"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.title
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }
}
