import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One flight-controller parameter as a row: its name and description on the left, an editor on
// the right (a drop-down when `options` holds entries, else a number field with plus and minus).
// It writes nothing: every value the user sets is reported through `changed`; the owner writes.
// A new record value from the owner replaces the shown one only while the user is not typing.
RowLayout {
    id: root
    // The record shown: name, value and description are read.
    required property var parameter
    // Entries { value, label } in the order shown; empty or absent: the number field.
    property var options: []

    signal changed(var parameter, real value)

    spacing: 12

    ParameterItemState {
        id: rules
        recordValue: root.parameter.value
        onChanged: value => root.changed(root.parameter, value)
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            objectName: "parameterItemName"
            Layout.fillWidth: true
            text: root.parameter.name
            font.pixelSize: 14
            font.weight: Font.Medium
            color: Theme.secondary
            elide: Text.ElideRight
        }
        Label {
            objectName: "parameterItemDescription"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.parameter.description || ""
            font.pixelSize: 12
            color: Theme.grey
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    ChoiceBox {
        id: choice
        objectName: "parameterItemChoice"
        visible: (root.options || []).length > 0
        Layout.preferredWidth: 200
        model: root.options || []
        textRole: "label"
        font.pixelSize: 14
        // The entry of the editor's value, or -1 when the value is no code of the table.
        readonly property int shownIndex: {
            const list = root.options || []
            for (let i = 0; i < list.length; ++i)
                if (list[i].value === rules.wholeValue)
                    return i
            return -1
        }
        currentIndex: shownIndex
        displayText: shownIndex >= 0 ? root.options[shownIndex].label : ""
        onActivated: index => {
            rules.choose(root.options[index].value)
            currentIndex = Qt.binding(() => choice.shownIndex)
        }
    }

    RowLayout {
        objectName: "parameterItemNumber"
        visible: !choice.visible
        spacing: 4
        TextField {
            id: number
            objectName: "parameterItemField"
            Layout.preferredWidth: 80
            text: rules.text
            horizontalAlignment: TextInput.AlignRight
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
            selectByMouse: true
            background: Rectangle {
                radius: Theme.buttonRadius
                color: Theme.inputFill
                border.width: number.activeFocus ? 1.5 : 1
                border.color: number.activeFocus ? Theme.primary : Theme.inputBorder
            }
            onTextEdited: rules.text = text
            onPressed: rules.beginEdit()
            onAccepted: rules.commit()
            onActiveFocusChanged: if (!activeFocus) rules.focusLost()
        }
        ColumnLayout {
            spacing: 2
            Repeater {
                model: [{ icon: "add", delta: 1, name: "parameterItemPlus" },
                        { icon: "remove", delta: -1, name: "parameterItemMinus" }]
                delegate: AbstractButton {
                    required property var modelData
                    objectName: modelData.name
                    implicitWidth: 22
                    implicitHeight: 22
                    background: Rectangle {
                        radius: 4
                        color: parent.pressed ? Theme.alpha(Theme.primary, 20) : Theme.inputFill
                        border.width: 1
                        border.color: Theme.inputBorder
                    }
                    contentItem: AppIcon {
                        name: modelData.icon
                        size: 16
                        color: Theme.onSurfaceVariant
                    }
                    onClicked: rules.step(modelData.delta)
                }
            }
        }
    }
}
