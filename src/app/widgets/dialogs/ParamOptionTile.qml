import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// One named value or bit of a parameter ("2: MAVLink2") in one line, with a check badge in
// its corner while it is in force.
SelectableTile {
    id: tile
    implicitHeight: 40
    contentItem: Label {
        text: tile.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: tile.titleColor
        font.weight: tile.titleWeight
    }
    Rectangle {
        objectName: "checkBadge"
        visible: tile.selected
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 3
        width: 14
        height: 14
        radius: 7
        color: Theme.primary
        AppIcon { anchors.centerIn: parent; name: "check"; size: 11; color: Theme.onPrimary }
    }
}
