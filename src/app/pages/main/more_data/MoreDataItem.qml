import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One value of the more-data dialog: a small badge with the value's icon, then its label over
// the value; both lines end in an ellipsis when too long. A value with a copy text has a copy
// button after it.
Item {
    id: root
    property string label
    property string value
    property string icon
    property color valueColor: Theme.onSurface
    property string copyValue
    signal copyRequested()

    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            width: 28
            height: 28
            radius: 6
            color: Theme.alpha(Theme.primary, 10)
            AppIcon { anchors.centerIn: parent; name: root.icon; size: 16; color: Theme.primary }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                objectName: "itemLabel"
                Layout.fillWidth: true
                text: root.label
                color: Theme.onSurfaceVariant
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            Item {
                id: valueRow
                Layout.fillWidth: true
                implicitHeight: Math.max(valueLabel.implicitHeight, copyButton.visible ? copyButton.height : 0)
                Label {
                    id: valueLabel
                    objectName: "itemValue"
                    anchors.verticalCenter: parent.verticalCenter
                    // The copy button follows the value closely.
                    width: Math.min(implicitWidth, valueRow.width - (copyButton.visible ? copyButton.width + 4 : 0))
                    textFormat: Text.PlainText
                    text: root.value
                    color: root.valueColor
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                AbstractButton {
                    id: copyButton
                    objectName: "copyButton"
                    anchors.left: valueLabel.right
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.copyValue.length > 0
                    width: 22
                    height: 22
                    focusPolicy: Qt.NoFocus
                    background: Rectangle {
                        radius: 4
                        color: Theme.alpha(Theme.primaryContainer, copyButton.down ? 80 : 40)
                    }
                    contentItem: AppIcon { name: "content_copy"; size: 14; color: Theme.primary }
                    onClicked: root.copyRequested()
                }
            }
        }
    }
}
