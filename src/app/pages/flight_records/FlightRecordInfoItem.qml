import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One figure of a flight card: icon and label on one line above the value.
ColumnLayout {
    id: item
    property string icon
    property color iconColor: Theme.primary
    property string label
    property string value
    spacing: 4

    Row {
        Layout.alignment: Qt.AlignHCenter
        spacing: 4
        AppIcon { anchors.verticalCenter: parent.verticalCenter; name: item.icon; size: 14; color: item.iconColor }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, item.width - 26))
            text: item.label
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
    }
    Label {
        objectName: "infoValue"
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: item.value
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Theme.onSurface
        elide: Text.ElideRight
    }
}
