import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A row of options sharing its width equally. `options` is a list of { value, label, image }
// (image optional, shown 20 x 20 above the label); the one equal to `current` is selected. A tap
// emits `chosen(value)`, also on the selected one.
RowLayout {
    id: root
    property var options: []
    property var current
    signal chosen(var value)

    Layout.fillWidth: true
    spacing: 8

    Repeater {
        model: root.options
        delegate: ItemDelegate {
            id: option
            required property var modelData
            required property int index
            readonly property bool selected: modelData.value === root.current

            objectName: "option_" + modelData.value
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            padding: 10
            onClicked: root.chosen(modelData.value)
            background: Rectangle {
                radius: 8
                color: option.selected ? Theme.alpha(Theme.primary, 10)
                                       : (option.down ? Theme.alpha(Theme.primary, 5) : Theme.surface)
                border.color: option.selected ? Theme.primary : Theme.divider
            }
            contentItem: ColumnLayout {
                spacing: 6
                Image {
                    Layout.alignment: Qt.AlignHCenter
                    visible: option.modelData.image !== undefined
                    source: option.modelData.image !== undefined ? option.modelData.image : ""
                    sourceSize: Qt.size(20, 20)
                    width: 20
                    height: 20
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: option.modelData.label
                    font.pixelSize: 14
                    font.weight: option.selected ? Font.DemiBold : Font.Normal
                    color: option.selected ? Theme.primary : Theme.onSurface
                    elide: Text.ElideRight
                }
            }
        }
    }
}
