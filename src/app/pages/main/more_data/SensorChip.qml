import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The health of one sensor: a box tinted green when healthy and red otherwise, with a badge and
// the sensor's name over its state word.
Rectangle {
    id: root
    property string label
    property string stateText
    property bool healthy: false
    readonly property color tint: healthy ? Theme.success : Theme.critical

    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: Theme.alpha(tint, 10)
    border.width: 1
    border.color: Theme.alpha(tint, 30)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            width: 24
            height: 24
            radius: 6
            color: Theme.alpha(root.tint, 20)
            AppIcon {
                anchors.centerIn: parent
                name: root.healthy ? "check_circle" : "error"
                size: 14
                color: root.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                objectName: "chipLabel"
                Layout.fillWidth: true
                text: root.label
                color: Theme.onSurface
                font.pixelSize: 12
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Label {
                objectName: "chipState"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: root.stateText
                color: root.tint
                font.pixelSize: 11
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
        }
    }
}
