import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A slider row: the value box (tap to type a value), the slider, and the minus and plus buttons.
EditorCard {
    id: root
    required property BaseWaypointEditController controller
    required property var row
    required property int rowIndex
    readonly property var sliderState: (controller.revision, controller.sliderState(rowIndex))

    objectName: "slider_" + row.label
    title: I18n.t(row.label)

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: valueText.implicitWidth + 32
        implicitHeight: 36
        radius: 8
        color: Theme.alpha(Theme.primary, 10)
        Label {
            id: valueText
            objectName: "valueText"
            anchors.centerIn: parent
            text: root.sliderState.text
            font.pixelSize: 16
            font.weight: Font.Medium
            color: Theme.primary
        }
        TapHandler {
            onTapped: {
                sheet.title = I18n.t("input.title")
                sheet.value = root.sliderState.shown.toFixed(1)
                sheet.units = root.row.unit
                sheet.open()
            }
        }
    }
    Slider {
        id: slider
        objectName: "slider"
        Layout.fillWidth: true
        from: root.row.minimum
        to: root.row.maximum
        stepSize: (root.row.maximum - root.row.minimum) / root.row.divisions
        snapMode: Slider.SnapAlways
        value: root.sliderState.shown
        onMoved: root.controller.apply(root.rowIndex, value)
    }
    RowLayout {
        Layout.fillWidth: true
        StepButton {
            objectName: "minusButton"
            iconName: "remove"
            enabled: root.sliderState.minusEnabled
            onClicked: root.controller.apply(root.rowIndex, root.sliderState.afterMinus)
        }
        Item { Layout.fillWidth: true }
        StepButton {
            objectName: "plusButton"
            iconName: "add"
            enabled: root.sliderState.plusEnabled
            onClicked: root.controller.apply(root.rowIndex, root.sliderState.afterPlus)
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

    ValueEditorSheet {
        id: sheet
        keyboardType: FloatingTextField.Decimal
        // Every edit that parses within the range applies at once; the rest are ignored.
        onChanged: (text) => {
            const v = root.controller.parseTyped(root.rowIndex, text)
            if (v !== undefined)
                root.controller.apply(root.rowIndex, v)
        }
        onConfirm: close()
    }
}
