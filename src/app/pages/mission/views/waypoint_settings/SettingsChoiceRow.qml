import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A choice row: one radio entry per option; the option of the stored value (truncated) is marked.
EditorCard {
    id: root
    required property BaseWaypointEditController controller
    required property var row
    required property int rowIndex
    readonly property int selected: (controller.revision, controller.selectedOption(rowIndex))

    objectName: "choice_" + row.label
    title: I18n.t(row.label)

    Repeater {
        model: root.row.options
        RadioButton {
            required property var modelData
            objectName: "option" + modelData.value
            Layout.fillWidth: true
            padding: 2
            text: I18n.t(modelData.label)
            checked: root.selected === modelData.value
            onClicked: root.controller.apply(root.rowIndex, modelData.value)
        }
    }
    Label {
        visible: root.row.description.length > 0
        Layout.fillWidth: true
        text: root.row.description.length > 0 ? I18n.t(root.row.description) : ""
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.onSurfaceVariant
    }
}
